// DecodeImage with the Windows Imaging Component. 16-bit pictures are copied in their own
// 16-bit format and cut to their high bytes here (WIC's own conversion to 8 bits rounds);
// everything else is converted by WIC to 8-bit RGBA, which for 8-bit samples is exact.
#include <wincodec.h>
#include <windows.h>

#include <cstring>

#include "platform/image_decoder.h"

namespace marl {
namespace {

// One COM reference, released at the end of its scope.
template <class T>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (p_ != nullptr) p_->Release();
  }
  // For calls that store a new, already counted reference. Use it only while the pointer is null:
  // a second store would overwrite the first reference without releasing it.
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    // Only a successful CoInitializeEx is balanced, and that includes S_FALSE, for a thread
    // already initialised. When the thread is in another apartment mode the call fails and adds
    // nothing to undo.
    if (SUCCEEDED(result_)) CoUninitialize();
  }

 private:
  HRESULT result_;
};

// Cutting keeps the second byte: 0x12FF is stored as FF 12 and gives 0x12, where rounding would
// give 0x13.
std::uint8_t High(const BYTE* sample) {
  return sample[1];
}  // little-endian 16-bit samples

}  // namespace

bool DecodeImage(std::span<const std::uint8_t> bytes, RgbaImage& image, std::string& error) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size is tested first, so the comparison never reads past a short input. The upper limit
  // keeps the length within the DWORD the stream takes.
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0 ||
      bytes.size() > 0x7FFFFFFF) {
    error = "is not a PNG picture";
    return false;
  }
  // Declared before the COM references, so it is destroyed after them and COM stays initialised
  // until the last Release.
  ComApartment apartment;
  Com<IWICImagingFactory> factory;
  Com<IWICStream> stream;
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  UINT width = 0;
  UINT height = 0;
  WICPixelFormatGUID format{};
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(factory.Out())))) {
    error = "cannot be read: the Windows Imaging Component is missing";
    return false;
  }
  // Each step uses what the one before created, and || stops at the first failure, so no null
  // pointer is followed. The stream reads the caller's bytes in place, without a copy.
  if (FAILED(factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                          static_cast<DWORD>(bytes.size()))) ||
      FAILED(factory->CreateDecoderFromStream(stream.get(), &GUID_ContainerFormatPng,
                                              WICDecodeMetadataCacheOnDemand, decoder.Out())) ||
      FAILED(decoder->GetFrame(0, frame.Out())) || FAILED(frame->GetSize(&width, &height)) ||
      FAILED(frame->GetPixelFormat(&format))) {
    error = "is not a PNG picture that can be read";
    return false;
  }
  // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass. The test comes
  // before any pixel buffer is allocated.
  if (static_cast<std::uint64_t>(width) * height > kMaxImagePixels) {
    error = "is not a PNG picture that can be read: the picture is too large";
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(width) * height;
  RgbaImage decoded{static_cast<int>(width), static_cast<int>(height),
                    std::vector<std::uint8_t>(count * 4)};
  // The 16-bit formats the PNG decoder gives, by the bytes per pixel.
  int wide = 0;
  if (IsEqualGUID(format, GUID_WICPixelFormat16bppGray)) wide = 2;
  if (IsEqualGUID(format, GUID_WICPixelFormat48bppRGB)) wide = 6;
  if (IsEqualGUID(format, GUID_WICPixelFormat64bppRGBA)) wide = 8;
  bool copied = false;
  if (wide != 0) {
    std::vector<BYTE> samples(count * static_cast<std::size_t>(wide));
    // The null rectangle means the whole picture. The stride has no padding, so pixel i starts at
    // i * wide.
    copied = SUCCEEDED(frame->CopyPixels(nullptr, width * static_cast<UINT>(wide),
                                         static_cast<UINT>(samples.size()), samples.data()));
    for (std::size_t i = 0; copied && i < count; ++i) {
      const BYTE* s = &samples[i * static_cast<std::size_t>(wide)];
      std::uint8_t* d = &decoded.pixels[i * 4];
      if (wide == 2) {
        d[0] = d[1] = d[2] = High(s);
        d[3] = 255;
      } else {
        // Samples are two bytes each, so red, green, blue and alpha start at 0, 2, 4 and 6. A
        // six-byte pixel has no alpha and becomes opaque.
        d[0] = High(s);
        d[1] = High(s + 2);
        d[2] = High(s + 4);
        d[3] = wide == 8 ? High(s + 6) : 255;
      }
    }
  } else {
    Com<IWICFormatConverter> converter;
    copied =
        SUCCEEDED(factory->CreateFormatConverter(converter.Out())) &&
        SUCCEEDED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppRGBA,
                                        WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->CopyPixels(
            nullptr, width * 4, static_cast<UINT>(decoded.pixels.size()), decoded.pixels.data()));
  }
  if (!copied) {
    error = "is not a PNG picture that can be read";
    return false;
  }
  // The caller's image is assigned only here, so every failure leaves it as it was.
  image = std::move(decoded);
  return true;
}

}  // namespace marl
