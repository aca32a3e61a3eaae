#pragma once

#include "platform/graphics/Bitmap.h"

#include <functional>
#include <memory>
#include <string>

// Holds at most one graphic, a bitmap; empty until something is loaded or assigned.
class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture& other);
    TPicture& operator=(const TPicture& other);

    // The held bitmap, or nullptr when the picture is empty.
    TBitmap* Graphic() { return FBitmap.get(); }
    const TBitmap* Graphic() const { return FBitmap.get(); }
    bool Empty() const { return !FBitmap || FBitmap->Empty(); }
    int Width() const { return FBitmap ? FBitmap->Width() : 0; }
    int Height() const { return FBitmap ? FBitmap->Height() : 0; }

    // The held bitmap, created empty when there is none yet; call Changed after editing it in place.
    TBitmap& Bitmap();
    void SetBitmap(const TBitmap& bitmap);
    // Copies the other picture's content (nothing happens when given this very picture).
    void Assign(const TPicture& source);
    void Clear();
    // Raises EInvalidGraphic naming the file and keeps the old content when the file is bad.
    void LoadFromFile(const std::string& fileName);
    void LoadFromResourceName(const std::string& resourceName);

    void Changed();
    // Raised whenever the content changes.
    std::function<void()> OnChange;

private:
    std::unique_ptr<TBitmap> FBitmap;
};
