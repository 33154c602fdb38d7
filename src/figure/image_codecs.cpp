#include "figure/image_codecs.h"

// libjpeg's header needs stdio's FILE and size_t first.
#include <cstdio>
#include <cstring>
#include <csetjmp>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace tarvek::figure {

namespace {

// libpng and libjpeg report errors by longjmp; everything they touch below
// is plain C data, so no destructor is skipped.
void png_fail(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }
void png_quiet(png_structp, png_const_charp) {}

void png_append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), size);
}

struct PngSource {
  const std::string* bytes;
  std::size_t pos;
};

void png_take(png_structp png, png_bytep data, png_size_t size) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (src->pos + size > src->bytes->size()) png_error(png, "truncated PNG");
  std::memcpy(data, src->bytes->data() + src->pos, size);
  src->pos += size;
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  unsigned char* buffer = nullptr;  // here, not in a local, so a longjmp cannot clobber it
  unsigned long size = 0;
};

void jpeg_fail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// libtiff on a growing byte string.
struct TiffSink {
  std::string bytes;
  toff_t pos = 0;
};

tmsize_t tiff_read(thandle_t, void*, tmsize_t) { return 0; }
tmsize_t tiff_write(thandle_t h, void* data, tmsize_t size) {
  auto* s = static_cast<TiffSink*>(h);
  const std::size_t end = static_cast<std::size_t>(s->pos) + static_cast<std::size_t>(size);
  if (end > s->bytes.size()) s->bytes.resize(end);
  std::memcpy(s->bytes.data() + s->pos, data, static_cast<std::size_t>(size));
  s->pos = end;
  return size;
}
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<TiffSink*>(h);
  if (whence == SEEK_SET) s->pos = off;
  else if (whence == SEEK_CUR) s->pos += off;
  else s->pos = s->bytes.size() + off;
  return s->pos;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<TiffSink*>(h)->bytes.size(); }
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}
int tiff_quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

void check(const Raster& img) {
  if (img.width <= 0 || img.height <= 0 ||
      img.rgba.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4)
    throw std::runtime_error("image has no pixels or the wrong number of bytes");
}

}  // namespace

std::string encode_png(const Raster& img, double dpi) {
  check(img);
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("cannot start a PNG encoder");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG encoding failed");
  }
  png_set_write_fn(png, &out, png_append, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(img.width), static_cast<png_uint_32>(img.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const auto ppm = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
  png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (int y = 0; y < img.height; ++y)
    png_write_row(png, img.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) * 4);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

Raster decode_png(const std::string& bytes) {
  Raster img;
  PngSource src{&bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::runtime_error("cannot start a PNG decoder");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("not a readable PNG");
  }
  png_set_read_fn(png, &src, png_take);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  const int w = static_cast<int>(png_get_image_width(png, info));
  const int h = static_cast<int>(png_get_image_height(png, info));
  // Filled in before any further libpng call can jump back.
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (int y = 0; y < h; ++y)
    png_read_row(png, img.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return img;
}

std::string encode_jpeg(const Raster& img, double dpi, int quality) {
  check(img);
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  std::vector<unsigned char> row(static_cast<std::size_t>(img.width) * 3);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(err.buffer);
    throw std::runtime_error("JPEG encoding failed");
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &err.buffer, &err.size);
  cinfo.image_width = static_cast<JDIMENSION>(img.width);
  cinfo.image_height = static_cast<JDIMENSION>(img.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.density_unit = 1;  // dots per inch
  cinfo.X_density = cinfo.Y_density = static_cast<UINT16>(std::lround(dpi));
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::uint8_t* src =
        img.rgba.data() + static_cast<std::size_t>(cinfo.next_scanline) * static_cast<std::size_t>(img.width) * 4;
    for (int x = 0; x < img.width; ++x) {
      const unsigned a = src[4 * x + 3];
      for (int c = 0; c < 3; ++c)
        row[static_cast<std::size_t>(3 * x + c)] =
            static_cast<unsigned char>((src[4 * x + c] * a + 255 * (255 - a) + 127) / 255);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(err.buffer), err.size);
  std::free(err.buffer);
  return out;
}

std::string encode_tiff(const Raster& img, double dpi) {
  check(img);
  TiffSink sink;
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, tiff_quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, tiff_quiet, nullptr);
  TIFF* tif = TIFFClientOpenExt("figure.tif", "w", &sink, tiff_read, tiff_write, tiff_seek,
                                tiff_close, tiff_size, tiff_map, tiff_unmap, opts);
  TIFFOpenOptionsFree(opts);
  if (!tif) throw std::runtime_error("cannot start a TIFF encoder");
  const std::uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(img.width)) &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(img.height)) &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) &&
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra) &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64) &&
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(dpi)) &&
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(dpi));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(img.width) * 4);
  for (int y = 0; ok && y < img.height; ++y) {
    std::memcpy(row.data(), img.rgba.data() + static_cast<std::size_t>(y) * row.size(), row.size());
    ok = TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
  }
  ok = ok && TIFFFlush(tif) == 1;
  TIFFClose(tif);
  if (!ok) throw std::runtime_error("TIFF encoding failed");
  return std::move(sink.bytes);
}

}  // namespace tarvek::figure
