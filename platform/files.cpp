/*
 * Resolves DOS names and reads or writes one file through the host's file system. DosFile looks at
 * the entry before opening it, then keeps a position of its own, which Read and Write pass along
 * and advance. A write error drops the file: Read and Write then raise an error, and Close does
 * nothing.
 */
#include "platform/files.h"

#include "platform/dos_names.h"
#include "platform/errors.h"

namespace marl {

bool FileExists(std::string_view name) {
  const ResolvedName resolved = ResolveDosName(name);
  if (resolved.error) RaiseError(resolved.error);
  return HostFileSystem().HasEntry(resolved.path);
}

std::string NameOnDisk(std::string_view name) {
  const ResolvedName resolved = ResolveDosName(name);
  if (resolved.error) {
    // The colon counts as a separator here, so a refused "Q:NAME" still gives "NAME".
    const auto slash = name.find_last_of("\\/:");
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
  }
  const std::u8string given = resolved.path.filename().u8string();
  std::string last(given.begin(), given.end());
  // A file system that matches names in any case itself lets the name through as typed:
  // its folder's listing has the spelling.
  std::string spelled;
  for (std::string& entry : HostFileSystem().List(resolved.path.parent_path()).names) {
    if (entry == last) return last;
    // Without an exact match the smallest spelling wins, whatever the listing's order: "README"
    // before "readme", as capitals sort first.
    if (SameIgnoringCase(entry, last) && (spelled.empty() || entry < spelled))
      spelled = std::move(entry);
  }
  return spelled.empty() ? last : spelled;
}

DosFile::DosFile(std::string_view name, FileAccess access) {
  const ResolvedName resolved = ResolveDosName(name);
  if (resolved.error) RaiseError(resolved.error);
  FileSystem& files = HostFileSystem();
  const bool writing = access == FileAccess::kWrite;

  const EntryStatus status = files.Status(resolved.path);
  if (status.error) RaiseError(status.error);
  if (status.kind == EntryKind::kMissing) {
    // Tell a missing folder from a missing file.
    if (!writing) {
      // Only reading stops here; when writing, a missing name goes on to Open, which creates it.
      const EntryStatus parent = files.Status(resolved.path.parent_path());
      RaiseError(parent.kind == EntryKind::kFolder ? kFileNotFound : kPathNotFound);
    }
  } else if (status.kind != EntryKind::kFile) {
    RaiseError(kPathFileAccessError);
  } else if (writing && status.read_only) {
    RaiseError(kPathFileAccessError);  // the read-only attribute
  }

  Opened opened = files.Open(resolved.path, writing ? OpenMode::kWrite : OpenMode::kRead);
  if (opened.error) RaiseError(opened.error);
  // Asked again of the opened file, since the name may lead elsewhere by now.
  if (opened.file->Status().kind != EntryKind::kFile) RaiseError(kPathFileAccessError);
  file_ = std::move(opened.file);
}

void DosFile::Seek(std::int64_t position) {
  if (position <= 0) RaiseError(kBadRecordNumber);
  // Position 1 is offset 0, the form the file system takes.
  position_ = position - 1;
}

std::size_t DosFile::Read(std::span<std::uint8_t> bytes) {
  if (!file_) RaiseError(kPathFileAccessError);  // closed by a failed write
  const Transfer done = file_->Read(static_cast<std::uint64_t>(position_), bytes);
  // Bytes moved before an error still advance the position.
  position_ += static_cast<std::int64_t>(done.bytes);
  if (done.error) RaiseError(done.error);
  return done.bytes;
}

void DosFile::Write(std::span<const std::uint8_t> bytes) {
  if (!file_) RaiseError(kPathFileAccessError);
  written_ = written_ || !bytes.empty();
  const Transfer done = file_->Write(static_cast<std::uint64_t>(position_), bytes);
  position_ += static_cast<std::int64_t>(done.bytes);
  if (done.error) {
    file_.reset();
    RaiseError(done.error);
  }
}

void DosFile::Close() {
  if (!file_) return;
  // Moved out first, so the file is released even when Flush raises, and a second Close returns at
  // once.
  const std::unique_ptr<OpenFile> file = std::move(file_);
  if (written_)
    if (const int error = file->Flush()) RaiseError(error);
  if (const int error = file->Close()) RaiseError(error);
}

}  // namespace marl
