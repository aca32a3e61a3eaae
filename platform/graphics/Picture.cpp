/*
 * Owns an optional bitmap, copied in full so that pictures do not share one, and reports
 * replacements through OnChange. The new content is in place before the handler runs.
 */
#include "platform/graphics/Picture.h"

// OnChange is not copied; a handler stays with the picture it was set on.
TPicture::TPicture(const TPicture& other) {
    if (other.FBitmap)
        FBitmap = std::make_unique<TBitmap>(*other.FBitmap);
}

TPicture& TPicture::operator=(const TPicture& other) {
    Assign(other);
    return *this;
}

TBitmap& TPicture::Bitmap() {
    if (!FBitmap)
        FBitmap = std::make_unique<TBitmap>();
    return *FBitmap;
}

void TPicture::SetBitmap(const TBitmap& bitmap) {
    if (FBitmap.get() == &bitmap)
        return;
    FBitmap = std::make_unique<TBitmap>(bitmap);
    Changed();
}

void TPicture::Assign(const TPicture& source) {
    if (&source == this)
        return;
    if (source.FBitmap)
        FBitmap = std::make_unique<TBitmap>(*source.FBitmap);
    else
        FBitmap.reset();
    Changed();
}

void TPicture::Clear() {
    // Clearing a picture that holds nothing raises no OnChange.
    if (!FBitmap)
        return;
    FBitmap.reset();
    Changed();
}

void TPicture::LoadFromFile(const std::string& fileName) {
    // Loading into a separate bitmap means an exception leaves FBitmap alone and skips Changed.
    auto loaded = std::make_unique<TBitmap>();
    loaded->LoadFromFile(fileName);
    FBitmap = std::move(loaded);
    Changed();
}

void TPicture::LoadFromResourceName(const std::string& resourceName) {
    auto loaded = std::make_unique<TBitmap>();
    loaded->LoadFromResourceName(resourceName);
    FBitmap = std::move(loaded);
    Changed();
}

void TPicture::Changed() {
    if (OnChange)
        OnChange();
}
