// PNG decoding through the Windows Imaging Component, which every Windows since XP SP3 carries.
#include <wincodec.h>
#include <windows.h>

#include "platform/errors.h"
#include "platform/image.h"

namespace platform {

namespace {

// Releases a COM interface when it goes out of scope.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p_ != nullptr) p_->Release();
  }
  T** operator&() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// Keeps COM initialised for this thread while decoding. A thread that already initialised it in
// another model (a window thread) keeps its own; COM is usable there all the same.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }

 private:
  HRESULT result_;
};

bool Failed(HRESULT result, const char* step, std::string& error) {
  if (SUCCEEDED(result)) return false;
  error = std::string(step) + ": " + ErrorText(static_cast<uint32_t>(result));
  return true;
}

}  // namespace

bool DecodePng(const std::string& bytes, uint32_t maxSide, DecodedImage& image,
               std::string& error) {
  if (bytes.size() > MAXDWORD) {
    error = "the file is too large";
    return false;
  }
  ComScope com;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  if (Failed(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(&factory)),
             "imaging component", error) ||
      Failed(factory->CreateStream(&stream), "imaging component", error)) {
    return false;
  }
  // The stream only reads the bytes; the interface is not const-correct.
  BYTE* data = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  if (Failed(stream->InitializeFromMemory(data, static_cast<DWORD>(bytes.size())),
             "imaging component", error) ||
      Failed(factory->CreateDecoderFromStream(stream.get(), &GUID_ContainerFormatPng,
                                              WICDecodeMetadataCacheOnDemand, &decoder),
             "not a readable PNG", error) ||
      Failed(decoder->GetFrame(0, &frame), "not a readable PNG", error)) {
    return false;
  }
  UINT width = 0, height = 0;
  if (Failed(frame->GetSize(&width, &height), "not a readable PNG", error)) return false;
  if (width == 0 || height == 0 || width > maxSide || height > maxSide) {
    error = std::to_string(width) + " x " + std::to_string(height) +
            " pixels; each side may have 1 to " + std::to_string(maxSide);
    return false;
  }
  // Straight (not premultiplied) alpha, as the interface promises.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  if (Failed(factory->CreateFormatConverter(&converter), "imaging component", error) ||
      Failed(
          converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                nullptr, 0.0, WICBitmapPaletteTypeCustom),
          "not a readable PNG", error) ||
      Failed(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()),
                                   pixels.data()),
             "not a readable PNG", error)) {
    return false;
  }
  image.width = width;
  image.height = height;
  image.bgra = std::move(pixels);
  return true;
}

}  // namespace platform
