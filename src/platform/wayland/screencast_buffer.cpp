#include "platform/wayland/screencast_buffer.h"

#include <linux/dma-buf.h>
#include <sys/ioctl.h>
#include <sys/mman.h>

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/raw.h>

namespace {

constexpr std::uint32_t kBytesPerPixel = 4;

// A dma-buf is read between the two syncs, so that the device's writes are seen.
class DmabufRead {
 public:
  explicit DmabufRead(int fd) : fd_(fd) { sync(DMA_BUF_SYNC_START); }
  ~DmabufRead() { sync(DMA_BUF_SYNC_END); }

 private:
  void sync(std::uint64_t when) {
    dma_buf_sync s{when | DMA_BUF_SYNC_READ};
    ioctl(fd_, DMA_BUF_IOCTL_SYNC, &s);
  }
  int fd_;
};

// The byte of each channel in a pointer image of `format` (named in memory
// order); false for formats without alpha or of another size.
bool byteOrder(std::uint32_t format, FramePointer::ByteOrder& out) {
  switch (format) {
    case SPA_VIDEO_FORMAT_RGBA: out = {3, 0, 1, 2}; return true;
    case SPA_VIDEO_FORMAT_BGRA: out = {3, 2, 1, 0}; return true;
    case SPA_VIDEO_FORMAT_ARGB: out = {0, 1, 2, 3}; return true;
    case SPA_VIDEO_FORMAT_ABGR: out = {0, 3, 2, 1}; return true;
    default: return false;
  }
}

// The pointer image a cursor record carries at `offset` of the record's
// `size` bytes: applied, hidden when it is invisible or cannot be read, left
// alone when there is none.
void applyImage(FramePointer& p, const std::uint8_t* record, std::size_t size, std::size_t offset) {
  if (offset < sizeof(spa_meta_cursor) || offset > size || size - offset < sizeof(spa_meta_bitmap)) return;
  const auto* bitmap = reinterpret_cast<const spa_meta_bitmap*>(record + offset);
  if (!spa_meta_bitmap_is_valid(bitmap)) return;
  // An image at offset 0 is an invisible pointer; one that cannot be read is hidden too.
  FramePointer::ByteOrder order{};
  const std::size_t width = bitmap->size.width;
  const std::size_t height = bitmap->size.height;
  const std::size_t stride = bitmap->stride > 0 ? static_cast<std::size_t>(bitmap->stride) : 0;
  const std::size_t room = size - offset;  // bytes from the bitmap's record on
  const bool readable = byteOrder(bitmap->format, order) && width > 0 && height > 0 &&
                        stride >= width * kBytesPerPixel && bitmap->offset >= sizeof(spa_meta_bitmap) &&
                        bitmap->offset <= room &&
                        room - bitmap->offset >= stride * (height - 1) + width * kBytesPerPixel;
  if (!readable ||
      !p.setImage(static_cast<int>(width), static_cast<int>(height),
                  reinterpret_cast<const std::uint8_t*>(bitmap) + bitmap->offset, stride, order)) {
    p.hide();
  }
}

}  // namespace

ScreencastBufferReader::ScreencastBufferReader(OutputFrames& frames) : frames_(frames) {
  damage_.reserve(kDamageRegions);
}

void ScreencastBufferReader::setSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void ScreencastBufferReader::read(const spa_buffer& buffer) {
  if (const spa_meta* cursor = spa_buffer_find_meta(&buffer, SPA_META_Cursor)) readPointer(*cursor);
  readPicture(buffer);
}

void ScreencastBufferReader::readPointer(const spa_meta& meta) {
  if (meta.size < sizeof(spa_meta_cursor)) return;
  const auto* record = static_cast<const std::uint8_t*>(meta.data);
  const auto* cursor = reinterpret_cast<const spa_meta_cursor*>(record);
  // An id of 0 brings no news of the pointer.
  if (!spa_meta_cursor_is_valid(cursor)) return;
  frames_.changePointer([&](FramePointer& p) {
    p.move(cursor->position.x, cursor->position.y, cursor->hotspot.x, cursor->hotspot.y);
    applyImage(p, record, meta.size, cursor->bitmap_offset);
  });
}

void ScreencastBufferReader::readPicture(const spa_buffer& buffer) {
  if (buffer.n_datas == 0 || width_ <= 0) return;
  const auto* header =
      static_cast<const spa_meta_header*>(spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
  const spa_data& d = buffer.datas[0];
  const bool picture = d.chunk && d.chunk->size > 0 && !(d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) &&
                       !(header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED));
  if (!picture) return;
  const std::size_t stride = d.chunk->stride > 0 ? static_cast<std::size_t>(d.chunk->stride)
                                                 : static_cast<std::size_t>(width_) * kBytesPerPixel;
  void* mapped = nullptr;
  const std::size_t mappedSize = d.mapoffset + d.maxsize;
  const std::uint8_t* base = static_cast<const std::uint8_t*>(d.data);
  if (!base && d.type == SPA_DATA_DmaBuf) {
    mapped = mmap(nullptr, mappedSize, PROT_READ, MAP_SHARED, static_cast<int>(d.fd), 0);
    base = mapped == MAP_FAILED ? nullptr : static_cast<const std::uint8_t*>(mapped) + d.mapoffset;
  }
  const bool fits = d.chunk->offset + stride * static_cast<std::size_t>(height_) <= d.maxsize;
  if (base && fits) {
    const spa_meta* meta = spa_buffer_find_meta(&buffer, SPA_META_VideoDamage);
    // Without a damage record, or with more regions than it holds, all of it counts.
    const std::vector<FrameRegion>* damage = meta && readDamage(*meta) ? &damage_ : nullptr;
    const std::uint8_t* rows = base + d.chunk->offset;
    if (d.type == SPA_DATA_DmaBuf) {
      DmabufRead read(static_cast<int>(d.fd));
      frames_.put(rows, stride, width_, height_, false, damage);
    } else {
      frames_.put(rows, stride, width_, height_, false, damage);
    }
  }
  if (mapped && mapped != MAP_FAILED) munmap(mapped, mappedSize);
}

bool ScreencastBufferReader::readDamage(const spa_meta& meta) {
  damage_.clear();
  spa_meta_region* r;
  spa_meta_for_each(r, &meta) {
    if (!spa_meta_region_is_valid(r)) return true;
    if (damage_.size() == damage_.capacity()) return false;
    damage_.push_back({r->region.position.x, r->region.position.y, static_cast<int>(r->region.size.width),
                       static_cast<int>(r->region.size.height)});
  }
  return true;
}
