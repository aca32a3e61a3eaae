#include "tools/ide-sim/Resource.h"

#include "platform/os/TextCodec.h"

#include <algorithm>
#include <cctype>

bool ResourceIdLess(const TResourceId& A, const TResourceId& B) {
    if (A.IsNumber != B.IsNumber)
        return !A.IsNumber;
    if (A.IsNumber)
        return A.Number < B.Number;
    // Directory order is by UTF-16 code unit; the byte order of the UTF-16LE form is not that.
    const std::string WideA = Utf8ToUtf16Le(A.Text), WideB = Utf8ToUtf16Le(B.Text);
    for (std::size_t I = 0; I + 1 < WideA.size() && I + 1 < WideB.size(); I += 2) {
        const unsigned UnitA = std::uint8_t(WideA[I]) | std::uint8_t(WideA[I + 1]) << 8;
        const unsigned UnitB = std::uint8_t(WideB[I]) | std::uint8_t(WideB[I + 1]) << 8;
        if (UnitA != UnitB)
            return UnitA < UnitB;
    }
    return WideA.size() < WideB.size();
}

std::string ResourceNameText(const std::string& Name) {
    std::string Result = Name;
    for (char& C : Result)
        if (C >= 'a' && C <= 'z')
            C = char(C - 'a' + 'A');
    return Result;
}

std::vector<TResource> SortedResources(std::vector<TResource> Resources) {
    std::stable_sort(Resources.begin(), Resources.end(), [](const TResource& A, const TResource& B) {
        if (!(A.Type == B.Type))
            return ResourceIdLess(A.Type, B.Type);
        if (!(A.Name == B.Name))
            return ResourceIdLess(A.Name, B.Name);
        return A.Language < B.Language;
    });
    return Resources;
}
