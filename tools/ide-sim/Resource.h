#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Resource type ids of the classic resource format that the tools write.
constexpr std::uint16_t RT_BITMAP_ID = 2;
constexpr std::uint16_t RT_RCDATA_RES = 10;
constexpr std::uint16_t RT_VERSION_ID = 16;

// A resource type or name: a number, or a text that the resource compilers store in capitals.
struct TResourceId {
    bool IsNumber = true;
    std::uint16_t Number = 0;
    std::string Text; // UTF-8

    static TResourceId FromNumber(std::uint16_t Value) { return {true, Value, {}}; }
    static TResourceId FromText(std::string Value) { return {false, 0, std::move(Value)}; }
    bool operator==(const TResourceId&) const = default;
};

// One resource as a ".RES" file carries it.
struct TResource {
    TResourceId Type;
    TResourceId Name;
    std::uint16_t Language = 0;
    std::uint16_t MemoryFlags = 0x1030; // moveable, pure, discardable: what the compilers write
    std::string Data;
};

// Orders resources the way a resource directory lists them: texts first, compared as their
// UTF-16 code units, then numbers in ascending order.
bool ResourceIdLess(const TResourceId& A, const TResourceId& B);

// The text as stored in a resource directory or a ".RES" header: capitals for ASCII letters.
std::string ResourceNameText(const std::string& Name);

std::vector<TResource> SortedResources(std::vector<TResource> Resources);
