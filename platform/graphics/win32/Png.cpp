// PNG through the Windows Imaging Component, which every Windows since XP SP3 carries.
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/PngCodec.h"
#include "platform/os/win32/Win32Text.h"

#include <wincodec.h>
#include <windows.h>

#include <cstdio>

namespace {

// Owns one COM reference.
template <class T> class TComRef {
public:
    TComRef() = default;
    TComRef(const TComRef&) = delete;
    TComRef& operator=(const TComRef&) = delete;
    ~TComRef() {
        if (FPtr)
            FPtr->Release();
    }
    T** operator&() { return &FPtr; }
    T* operator->() const { return FPtr; }
    T* Get() const { return FPtr; }

private:
    T* FPtr = nullptr;
};

std::string HResultText(HRESULT hr) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "error 0x%08lX", static_cast<unsigned long>(hr));
    return buffer;
}

// The codec is a COM component: the thread joins a single-threaded apartment once. A caller that
// already chose another apartment model keeps it; the factory works in either.
IWICImagingFactory* Factory(HRESULT& hr) {
    static bool joined = [] {
        HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        return SUCCEEDED(init) || init == RPC_E_CHANGED_MODE;
    }();
    IWICImagingFactory* factory = nullptr;
    hr = joined ? CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))
                : E_FAIL;
    return factory;
}

} // namespace

TPngImage ReadPng(std::span<const std::uint8_t> data, const std::string& name, std::int64_t maxPixels) {
    auto fail = [&](const std::string& reason) {
        throw EInvalidGraphic("Cannot load picture '" + name + "': " + reason);
    };
    // Refused before the codec sees it, whose own refusal would not say why.
    if (!PngDataCanHoldImage(data)) {
        auto big32 = [&](std::size_t at) {
            return std::to_string((unsigned(data[at]) << 24) | (unsigned(data[at + 1]) << 16) |
                                  (unsigned(data[at + 2]) << 8) | unsigned(data[at + 3]));
        };
        fail("damaged PNG: its image data is far too short for " + big32(16) + " x " + big32(20) + " pixels");
    }
    HRESULT hr = S_OK;
    TComRef<IWICImagingFactory> factory;
    *&factory = Factory(hr);
    if (FAILED(hr))
        fail("the system's picture codec is missing (" + HResultText(hr) + ")");
    TComRef<IWICStream> stream;
    TComRef<IWICBitmapDecoder> decoder;
    TComRef<IWICBitmapFrameDecode> frame;
    if (FAILED(hr = factory->CreateStream(&stream)) ||
        FAILED(hr = stream->InitializeFromMemory(const_cast<BYTE*>(data.data()), DWORD(data.size()))) ||
        FAILED(hr = factory->CreateDecoderFromStream(stream.Get(), &GUID_ContainerFormatPng,
                                                     WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(hr = decoder->GetFrame(0, &frame)))
        fail("damaged PNG: " + HResultText(hr));
    UINT width = 0;
    UINT height = 0;
    if (FAILED(hr = frame->GetSize(&width, &height)) || width == 0 || height == 0)
        fail("damaged PNG: no pixels");
    if (std::int64_t(width) * height > maxPixels)
        fail("PNG too large");
    // Every PNG is read as 32-bit with alpha; the caller drops an alpha plane that is opaque throughout.
    TComRef<IWICBitmapSource> converted;
    if (FAILED(hr = WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.Get(), &converted)))
        fail("damaged PNG: " + HResultText(hr));
    TPngImage result;
    result.Width = int(width);
    result.Height = int(height);
    result.Alpha = true;
    result.Pixels.resize(std::size_t(width) * height * 4);
    if (FAILED(
            hr = converted->CopyPixels(nullptr, width * 4, UINT(result.Pixels.size()), result.Pixels.data())))
        fail("damaged PNG: " + HResultText(hr));
    return result;
}

void WritePng(const std::string& fileName, const TPngImage& image) {
    auto fail = [&](const std::string& reason) {
        throw EInvalidGraphic("Cannot save picture '" + fileName + "': " + reason);
    };
    HRESULT hr = S_OK;
    TComRef<IWICImagingFactory> factory;
    *&factory = Factory(hr);
    if (FAILED(hr))
        fail("the system's picture codec is missing (" + HResultText(hr) + ")");
    TComRef<IWICStream> stream;
    if (FAILED(hr = factory->CreateStream(&stream)) ||
        FAILED(hr = stream->InitializeFromFilename(Widen(fileName).c_str(), GENERIC_WRITE)))
        fail("cannot create the file (" + HResultText(hr) + ")");
    TComRef<IWICBitmapEncoder> encoder;
    TComRef<IWICBitmapFrameEncode> frame;
    TComRef<IPropertyBag2> options;
    UINT stride = UINT(image.Width) * (image.Alpha ? 4 : 3);
    WICPixelFormatGUID format = image.Alpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
    WICPixelFormatGUID asked = format;
    if (FAILED(hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(hr = encoder->CreateNewFrame(&frame, &options)) ||
        FAILED(hr = frame->Initialize(options.Get())) ||
        FAILED(hr = frame->SetSize(UINT(image.Width), UINT(image.Height))) ||
        FAILED(hr = frame->SetPixelFormat(&format)))
        fail("the encoder refused the picture (" + HResultText(hr) + ")");
    // The encoder names the format it will write; one it changed would misread our rows.
    if (!IsEqualGUID(format, asked))
        fail("the encoder has no " + std::string(image.Alpha ? "32-bit" : "24-bit") + " format");
    if (FAILED(hr = frame->WritePixels(UINT(image.Height), stride, UINT(image.Pixels.size()),
                                       const_cast<BYTE*>(image.Pixels.data()))) ||
        FAILED(hr = frame->Commit()) || FAILED(hr = encoder->Commit()))
        fail("write error (" + HResultText(hr) + ")");
}
