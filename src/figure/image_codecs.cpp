/*
 * Encodes RGBA pixels as PNG, JPEG or TIFF bytes in memory, and decodes PNG bytes back to RGBA.
 * Each public encoder checks the image, creates the sink or job that holds all working state, and
 * calls a helper that drives the C library and returns false on failure. The reason travels in a
 * CodecError, filled by the callbacks, and becomes an exception only once the helper has returned.
 * The PNG decoder works the same way, except that it has no image to check beforehand.
 */
#include "figure/image_codecs.h"

// libjpeg's header needs stdio's FILE and size_t first.
#include <cstdio>
#include <cstring>
#include <csetjmp>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace tarvek::figure {

namespace {

// The three C libraries call back into this file from their own frames, so
// no C++ exception may leave a callback: each one catches, records what went
// wrong here, and answers with its library's own error return. libpng and
// libjpeg then jump back (longjmp) to the function that started them; that
// function keeps all its state in objects its caller owns, so the jump
// leaves nothing stale behind and skips no destructor.
struct CodecError {
  // A fixed array, so recording a failure allocates nothing, even when memory has run out. An
  // empty string means that no reason is known.
  char reason[JMSG_LENGTH_MAX] = "";
  // The first message wins, since later ones tend to be consequences of it. A longer one is cut to
  // fit the array.
  void keep(const char* message) {
    if (reason[0] == '\0') std::snprintf(reason, sizeof reason, "%s", message != nullptr ? message : "");
  }
};

constexpr const char* no_memory = "not enough memory";

// Gives, for example, "PNG encoding failed: not enough memory", or just "TIFF encoding failed"
// when no reason was kept.
[[noreturn]] void codec_failed(const char* format, const CodecError& error) {
  std::string what = std::string(format) + " encoding failed";
  if (error.reason[0] != '\0') what += std::string(": ") + error.reason;
  throw std::runtime_error(what);
}

// ---- PNG ----

void png_fail(png_structp png, png_const_charp message) {
  if (auto* err = static_cast<CodecError*>(png_get_error_ptr(png))) err->keep(message);
  std::longjmp(png_jmpbuf(png), 1);
}
void png_quiet(png_structp, png_const_charp) {}

struct PngSink {
  std::string bytes;
  CodecError error;
};

void png_append(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  bool grown = false;
  try {
    sink->bytes.append(reinterpret_cast<const char*>(data), size);
    grown = true;
  } catch (...) {
  }
  // Outside the handler: a jump out of a catch block would strand the exception.
  if (!grown) {
    // png_error leads to png_fail, which would keep the same text again; the first one stays.
    sink->error.keep(no_memory);
    png_error(png, no_memory);
  }
}
void png_flush_nothing(png_structp) {}

bool png_write_into(const Raster& img, double dpi, PngSink& sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink.error, png_fail, png_quiet);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // `info` is null when either creation failed, so this one test covers both.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    sink.error.keep("cannot start a PNG encoder");
    return false;
  }
  // Returns zero when set and nonzero when png_fail jumps here. `png` and `info` are not changed
  // between the two, so their values still hold for the clean-up.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, png_append, png_flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(img.width), static_cast<png_uint_32>(img.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // PNG stores whole pixels per metre: 100 dpi gives 100 / 0.0254 = 3937.007, stored as 3937.
  const auto ppm = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
  png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (int y = 0; y < img.height; ++y)
    png_write_row(png, img.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) * 4);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Borrows the caller's bytes. `pos` never passes their end, which keeps the subtraction in
// png_take from wrapping.
struct PngSource {
  const std::string* bytes;
  std::size_t pos;
  CodecError error;
};

void png_take(png_structp png, png_bytep data, png_size_t size) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // With 100 bytes and pos at 90, a request for 20 exceeds the 10 left. png_error does not return,
  // so the copy below is not reached.
  if (size > src->bytes->size() - src->pos) png_error(png, "truncated PNG");
  std::memcpy(data, src->bytes->data() + src->pos, size);
  src->pos += size;
}

// The image is sized before libpng reads a row, so rows go straight into it.
bool png_read_into(PngSource& src, Raster& img) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src.error, png_fail, png_quiet);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    src.error.keep("cannot start a PNG decoder");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &src, png_take);
  png_read_info(png, info);
  // Together these bring the rows to four 8-bit samples per pixel: palettes and small greys are
  // expanded, 16-bit samples cut to 8, grey turned into RGB, and opaque alpha added where the
  // image has none. The update call must follow them, so that libpng's row format matches the
  // buffer sized below.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  const int w = static_cast<int>(png_get_image_width(png, info));
  const int h = static_cast<int>(png_get_image_height(png, info));
  // Throws nothing through libpng: a size it cannot hold is refused here.
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  bool sized = false;
  try {
    img.rgba.resize(bytes);
    sized = true;
  } catch (...) {
  }
  if (!sized) {
    png_destroy_read_struct(&png, &info, nullptr);
    src.error.keep(no_memory);
    return false;
  }
  img.width = w;
  img.height = h;
  for (int y = 0; y < h; ++y)
    png_read_row(png, img.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4, nullptr);
  // Reads on to the end of the file, so data cut off after the last row still counts as a failure.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// ---- JPEG ----

// The error manager comes first, so libjpeg's pointer to it is one to the whole.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  CodecError error;
};

struct JpegJob {
  jpeg_compress_struct cinfo;
  JpegError err;
  unsigned char* buffer = nullptr;  // libjpeg's output, allocated with malloc
  unsigned long size = 0;
  std::vector<unsigned char> row;   // one RGB scanline
};

// The cast relies on `mgr` being the first member of JpegError. libjpeg's own error_exit would end
// the process; this one keeps the message and jumps instead.
void jpeg_fail(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  char message[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, message);
  err->error.keep(message);
  std::longjmp(err->jump, 1);
}

bool jpeg_write_into(const Raster& img, double dpi, int quality, JpegJob& job) {
  jpeg_compress_struct& cinfo = job.cinfo;
  cinfo.err = jpeg_std_error(&job.err.mgr);
  job.err.mgr.error_exit = jpeg_fail;
  // Set before the compressor is created, because creation can already fail and jump.
  if (setjmp(job.err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &job.buffer, &job.size);
  cinfo.image_width = static_cast<JDIMENSION>(img.width);
  cinfo.image_height = static_cast<JDIMENSION>(img.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. They also reset the density, so
  // quality and density come after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.density_unit = 1;  // dots per inch
  cinfo.X_density = cinfo.Y_density = static_cast<UINT16>(std::lround(dpi));
  jpeg_start_compress(&cinfo, TRUE);
  unsigned char* row = job.row.data();
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::uint8_t* src =
        img.rgba.data() + static_cast<std::size_t>(cinfo.next_scanline) * static_cast<std::size_t>(img.width) * 4;
    for (int x = 0; x < img.width; ++x) {
      // Blends over white, with 127 added to round to nearest. Black at alpha 128 gives (0 + 255 *
      // 127 + 127) / 255 = 127; alpha 0 gives 255 and alpha 255 leaves the colour as it was.
      const unsigned a = src[4 * x + 3];
      for (int c = 0; c < 3; ++c)
        row[3 * x + c] = static_cast<unsigned char>((src[4 * x + c] * a + 255 * (255 - a) + 127) / 255);
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Flushes the last data and stores the final buffer and length in the job. Destroying the
  // compressor does not free that buffer.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// ---- TIFF ----

// libtiff on a growing byte string.
struct TiffSink {
  std::string bytes;
  toff_t pos = 0;
  CodecError error;
};

tmsize_t tiff_read(thandle_t, void*, tmsize_t) { return 0; }
// Overwrites within the string and grows it only when the write ends past it, because libtiff goes
// back to fill in offsets. With 10 bytes held, a write of 4 at position 20 makes 24, the gap
// filled with zeros.
tmsize_t tiff_write(thandle_t h, void* data, tmsize_t size) {
  auto* s = static_cast<TiffSink*>(h);
  const std::size_t end = static_cast<std::size_t>(s->pos) + static_cast<std::size_t>(size);
  try {
    if (end > s->bytes.size()) s->bytes.resize(end);
  } catch (...) {
    s->error.keep(no_memory);
    return -1;
  }
  std::memcpy(s->bytes.data() + s->pos, data, static_cast<std::size_t>(size));
  s->pos = end;
  return size;
}
// Moves only the position, even beyond the end; the string grows at the next write.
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
// `user` is the sink's CodecError, registered in the open options. Returning 1 marks the message
// as handled, so libtiff's global handler does not print it.
int tiff_keep(TIFF*, void* user, const char*, const char* format, va_list args) {
  char message[JMSG_LENGTH_MAX];
  std::vsnprintf(message, sizeof message, format, args);
  static_cast<CodecError*>(user)->keep(message);
  return 1;
}

bool tiff_write_into(const Raster& img, double dpi, TiffSink& sink, std::vector<std::uint8_t>& row) {
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (opts == nullptr) return false;
  TIFFOpenOptionsSetErrorHandlerExtR(opts, tiff_keep, &sink.error);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, tiff_quiet, nullptr);
  TIFF* tif = TIFFClientOpenExt("figure.tif", "w", &sink, tiff_read, tiff_write, tiff_seek,
                                tiff_close, tiff_size, tiff_map, tiff_unmap, opts);
  // The handle has taken its own copy of the settings, so the options can go whether or not the
  // open succeeded.
  TIFFOpenOptionsFree(opts);
  if (!tif) return false;
  // The alpha is declared as unassociated: the colours are not multiplied by it.
  const std::uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
  // The first refused field ends the chain; the rows and the flush are then skipped, but the
  // handle is still closed.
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
  for (int y = 0; ok && y < img.height; ++y) {
    // libtiff takes a writable buffer, so it gets a copy and the image stays untouched. `row` must
    // be exactly width * 4 bytes, because its size is also the stride.
    std::memcpy(row.data(), img.rgba.data() + static_cast<std::size_t>(y) * row.size(), row.size());
    ok = TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
  }
  // TIFFClose returns nothing, so a failure to write the last strip or the directory has to be
  // caught by flushing first.
  ok = ok && TIFFFlush(tif) == 1;
  TIFFClose(tif);
  return ok;
}

// The encoders step through the pixels by width and height alone, so a wrong byte count would lead
// them out of the buffer. A 600 x 400 image must hold 960000 bytes. The signs are tested before
// the casts to an unsigned type.
void check(const Raster& img) {
  if (img.width <= 0 || img.height <= 0 ||
      img.rgba.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4)
    throw std::runtime_error("image has no pixels or the wrong number of bytes");
}

}  // namespace

std::string encode_png(const Raster& img, double dpi) {
  check(img);
  PngSink sink;
  if (!png_write_into(img, dpi, sink)) codec_failed("PNG", sink.error);
  return std::move(sink.bytes);
}

Raster decode_png(const std::string& bytes) {
  Raster img;
  PngSource src{&bytes, 0, {}};
  if (!png_read_into(src, img)) {
    std::string what = "not a readable PNG";
    if (src.error.reason[0] != '\0') what += std::string(" (") + src.error.reason + ")";
    throw std::runtime_error(what);
  }
  return img;
}

std::string encode_jpeg(const Raster& img, double dpi, int quality) {
  check(img);
  JpegJob job;
  // Allocated here, so that nothing has to grow between setjmp and a possible jump.
  job.row.resize(static_cast<std::size_t>(img.width) * 3);
  const bool ok = jpeg_write_into(img, dpi, quality, job);
  // The buffer is libjpeg's, from malloc; it may exist even after a failure.
  std::string out;
  // The copy can throw, and the malloc buffer has no owner that would release it.
  try {
    if (ok) out.assign(reinterpret_cast<const char*>(job.buffer), job.size);
  } catch (...) {
    std::free(job.buffer);
    throw;
  }
  std::free(job.buffer);
  if (!ok) codec_failed("JPEG", job.err.error);
  return out;
}

std::string encode_tiff(const Raster& img, double dpi) {
  check(img);
  TiffSink sink;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(img.width) * 4);
  if (!tiff_write_into(img, dpi, sink, row)) codec_failed("TIFF", sink.error);
  return std::move(sink.bytes);
}

}  // namespace tarvek::figure
