#pragma once

// Runs the installer program as a person's copy of it would run: copied alone into a demo distribution
// made by make-demo, started in that folder, driven only through the automation script, its state read
// back from the script's `dump` files.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One dump file: "FORM.NAME" -> key -> value, values unquoted (texts keep their C escapes undone only
// for \" and \\, which is all the wizard's texts need). Extra lines (tree nodes, log lines) are kept
// under "FORM.NAME[i]" with the whole rest of the line as the key "line".
class TDump {
public:
    TDump() = default;
    explicit TDump(const std::string& text) {
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            ParseLine(text.substr(start, end - start));
            start = end + 1;
        }
    }

    bool Has(const std::string& name) const { return FValues.count(name) != 0; }
    // The value, or "<none>" when the component or the key is missing.
    std::string Get(const std::string& name, const std::string& key) const {
        auto component = FValues.find(name);
        if (component == FValues.end())
            return "<none>";
        auto value = component->second.find(key);
        return value == component->second.end() ? "<none>" : value->second;
    }
    // Lines of a component's node or log entries, in order.
    std::vector<std::string> Entries(const std::string& name) const {
        std::vector<std::string> result;
        for (int i = 0;; ++i) {
            auto entry = FValues.find(name + "[" + std::to_string(i) + "]");
            if (entry == FValues.end())
                return result;
            result.push_back(entry->second.at("line"));
        }
    }
    std::size_t Size() const { return FValues.size(); }

private:
    void ParseLine(const std::string& line) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos)
            return;
        const std::string name = line.substr(0, space);
        if (name.back() == ']') {
            FValues[name]["line"] = line.substr(space + 1);
            return;
        }
        auto& keys = FValues[name];
        std::size_t pos = line.find(' ', space + 1); // after the class name
        while (pos != std::string::npos && pos < line.size()) {
            ++pos;
            const std::size_t eq = line.find('=', pos);
            if (eq == std::string::npos)
                return;
            const std::string key = line.substr(pos, eq - pos);
            std::string value;
            std::size_t next = eq + 1;
            if (next < line.size() && line[next] == '"') {
                ++next;
                while (next < line.size() && line[next] != '"') {
                    if (line[next] == '\\' && next + 1 < line.size())
                        ++next;
                    value += line[next++];
                }
                ++next;
            } else {
                const std::size_t stop = line.find(' ', next);
                value = line.substr(next, stop == std::string::npos ? std::string::npos : stop - next);
                next = stop == std::string::npos ? line.size() : stop;
            }
            keys[key] = value;
            pos = next < line.size() ? next : std::string::npos;
        }
    }

    std::map<std::string, std::map<std::string, std::string>> FValues;
};

// Starts a program with exactly this environment, its standard output and error written to files, in
// a folder of its own when one is given; the child's pid, to wait for.
inline pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const fs::path& out, const fs::path& err,
                   const fs::path& folder = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

struct TProgramRun {
    int ExitCode = -1;
    std::string Output;      // standard output
    std::string Errors;      // standard error
    long PeakMemoryKb = 0;   // the child's peak resident set
    double Milliseconds = 0; // wall time from start to exit
};

// A make-demo sandbox of its own under the build folder (kept after the test, to look at its frames),
// made fresh for every test.
class TSandbox {
public:
    explicit TSandbox(const std::string& name, const std::vector<std::string>& demoOptions = {}) {
        FRoot = fs::path(ORVL_BINARY_DIR) / "e2e" / name;
        std::error_code ignored;
        fs::remove_all(FRoot, ignored);
        fs::create_directories(FRoot / "steps");
        std::string command = std::string("\"") + MAKE_DEMO_PROGRAM + "\" \"" + (FRoot / "demo").string() +
                              "\" --installer \"" + ORVL_INSTALLER + "\"";
        for (const std::string& option : demoOptions)
            command += " " + option;
        command += " > \"" + (FRoot / "make-demo.log").string() + "\" 2>&1";
        Made = std::system(command.c_str()) == 0;
    }

    fs::path Root() const { return FRoot; }
    fs::path Demo() const { return FRoot / "demo"; }
    fs::path Distribution() const { return FRoot / "demo" / "ORVL"; }
    fs::path Registry() const { return FRoot / "demo" / "HKCU.reg"; }
    fs::path Step(const std::string& file) const { return FRoot / "steps" / file; }
    // The user's state folder of the runs (XDG_STATE_HOME), where their logs go by default.
    fs::path State() const { return FRoot / "state"; }
    fs::path LogFolder() const { return State() / "orvalis-installer" / "logs"; }

    // Starts the copied installer in its folder with the script and waits for it. extraEnvironment
    // entries are "NAME=VALUE" and replace inherited ones; DISPLAY is removed unless given there, so that no
    // window of the test machine's X server counts as a running IDE. The runs' logs go to the sandbox's
    // State() unless XDG_STATE_HOME is given there.
    TProgramRun Run(const std::vector<std::string>& arguments, const std::vector<std::string>& script,
                    const std::vector<std::string>& extraEnvironment = {},
                    const std::string& backend = "headless") const {
        const fs::path scriptFile = FRoot / "script.txt";
        {
            std::ofstream out(scriptFile);
            for (const std::string& line : script)
                out << line << "\n";
        }
        pid_t pid = Start(arguments, scriptFile, extraEnvironment, backend);
        return Wait(pid);
    }

    // wrapper, when given, is started instead, with the installer and its arguments after its own: a
    // shell that puts the installer in a pipeline.
    pid_t Start(const std::vector<std::string>& arguments, const fs::path& scriptFile,
                const std::vector<std::string>& extraEnvironment, const std::string& backend,
                const std::vector<std::string>& wrapper = {}) const {
        // A variable given in extraEnvironment replaces the inherited one.
        auto dropped = [&extraEnvironment](const std::string& entry) {
            for (const char* name :
                 {"DISPLAY=", "ORVL_BACKEND=", "ORVL_SCRIPT=", "ORVL_REGISTRY=", "XDG_STATE_HOME="})
                if (entry.rfind(name, 0) == 0)
                    return true;
            for (const std::string& given : extraEnvironment)
                if (entry.rfind(given.substr(0, given.find('=') + 1), 0) == 0)
                    return true;
            return false;
        };
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e)
            if (!dropped(*e))
                environment.push_back(*e);
        environment.push_back("ORVL_BACKEND=" + backend);
        environment.push_back("ORVL_SCRIPT=" + scriptFile.string());
        environment.push_back("ORVL_REGISTRY=" + Registry().string());
        bool stateGiven = false;
        for (const std::string& entry : extraEnvironment) {
            environment.push_back(entry);
            stateGiven = stateGiven || entry.rfind("XDG_STATE_HOME=", 0) == 0;
        }
        if (!stateGiven)
            environment.push_back("XDG_STATE_HOME=" + State().string());
        const std::string program = (Distribution() / "ORVLInstaller.exe").string();
        FStart = std::chrono::steady_clock::now();
        if (!wrapper.empty()) {
            std::vector<std::string> all(wrapper.begin() + 1, wrapper.end());
            all.push_back(program);
            all.insert(all.end(), arguments.begin(), arguments.end());
            return Spawn(wrapper.front(), all, environment, FRoot / "stdout.txt", FRoot / "stderr.txt",
                         Distribution());
        }
        return Spawn(program, arguments, environment, FRoot / "stdout.txt", FRoot / "stderr.txt",
                     Distribution());
    }

    TProgramRun Wait(pid_t pid) const {
        TProgramRun result;
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            result.PeakMemoryKb = usage.ru_maxrss;
        }
        result.Milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - FStart).count();
        result.Output = ReadText(FRoot / "stdout.txt");
        result.Errors = ReadText(FRoot / "stderr.txt");
        return result;
    }

    bool Made = false;

private:
    fs::path FRoot;
    mutable std::chrono::steady_clock::time_point FStart;
};

// Points this process's registry at a sandbox's file while it lives.
class TRegistryFileFor {
public:
    explicit TRegistryFileFor(const fs::path& File) {
        if (const char* Old = std::getenv("ORVL_REGISTRY"))
            FOld = Old, FHadOld = true;
        setenv("ORVL_REGISTRY", File.c_str(), 1);
    }
    ~TRegistryFileFor() {
        if (FHadOld)
            setenv("ORVL_REGISTRY", FOld.c_str(), 1);
        else
            unsetenv("ORVL_REGISTRY");
    }

private:
    std::string FOld;
    bool FHadOld = false;
};

// Every file below a folder, as paths relative to it.
inline std::set<std::string> FilesBelow(const fs::path& folder) {
    std::set<std::string> result;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            result.insert(fs::relative(entry.path(), folder).string());
    return result;
}
