#pragma once

// The progress bar as the install and uninstall drive it: a maximum and a position that the bar keeps
// within 0 .. Max. The drivers see only this interface, so any bar with Max and Position properties
// serves through TProgressBarTarget, the glass progress bar of the process page included.
class IProgressTarget {
public:
    virtual ~IProgressTarget() = default;
    virtual int Max() const = 0;
    virtual void SetMax(int Value) = 0;
    virtual int Position() const = 0;
    // The target clamps Value into 0 .. Max.
    virtual void SetPosition(int Value) = 0;
};

// Adapts a bar object with Max(), SetMax(int), Position() and SetPosition(int) to the interface. The
// bar is not owned and must outlive the adapter.
template <class TBar> class TProgressBarTarget final : public IProgressTarget {
public:
    explicit TProgressBarTarget(TBar& Bar) : FBar(Bar) {}
    int Max() const override { return FBar.Max(); }
    void SetMax(int Value) override { FBar.SetMax(Value); }
    int Position() const override { return FBar.Position(); }
    void SetPosition(int Value) override { FBar.SetPosition(Value); }

private:
    TBar& FBar;
};
