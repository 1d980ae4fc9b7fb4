/*
 * Opens a command's input files, writes its output through a temporary file, and turns every
 * failure into one line on standard error plus a thrown Failed that carries the exit status. Input
 * and Output keep pointers to their Arg, so that Arg must outlive them. An Output goes through
 * construction, Write and then Commit; leaving scope before Commit succeeds removes the temporary
 * file and leaves OUT as it was.
 */
#include "marlterrain/files.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "platform/error_numbers.h"

namespace marl::terrain {

void Say(const std::string& name, const std::string& message, int line) {
  std::string text = "marlterrain: ";
  if (!name.empty()) text += name + (line > 0 ? ":" + std::to_string(line) : "") + ": ";
  text += message + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void Fail(const Arg& file, const std::string& message, int status, int line) {
  Say(file.text, message, line);
  throw Failed{status};
}

void Usage(const std::string& message) {
  Say("", message + " (marlterrain --help shows the commands)");
  throw Failed{kUsageStatus};
}

std::string Cause(int error) {
  switch (error) {
    case kDiskFull:
      return "No space left on device";
    case kPermissionDenied:
    case kPathFileAccessError:
      return "Permission denied";
    case kPathNotFound:
      return "No such file or directory";
    case kDeviceIoError:
    case kDiskMediaError:
      return "Input/output error";
    case kOutOfMemory:
      return "Cannot allocate memory";
    case kBadFileName:
      return "File name too long";
    case kTooManyFiles:
      return "Too many open files";
    case kDiskNotReady:
      return "Device not ready";
    default:
      return "error " + std::to_string(error);
  }
}

Input::Input(const Arg& arg) : arg_(&arg) {
  Opened opened = HostFileSystem().Open(arg.path, OpenMode::kRead);
  if (opened.error == kPathNotFound) Fail(arg, "no such file");
  if (opened.error != 0) {
    // A device or a socket that refuses to open is no regular file either.
    if (HostFileSystem().Status(arg.path).kind == EntryKind::kOther)
      Fail(arg, "not a regular file");
    Fail(arg, "cannot be read: " + Cause(opened.error));
  }
  // Asked of the open file rather than its path, so the kind and size belong to the very file that
  // Read will use.
  const EntryStatus status = opened.file->Status();
  if (status.error != 0) Fail(arg, "cannot be read: " + Cause(status.error));
  if (status.kind == EntryKind::kFolder) Fail(arg, "is a folder, not a file");
  if (status.kind != EntryKind::kFile) Fail(arg, "not a regular file");
  size_ = status.size;
  file_ = std::move(opened.file);
}

formats::Bytes Input::Read(std::uint64_t offset, std::size_t count) {
  formats::Bytes bytes(count);
  const Transfer done = file_->Read(offset, bytes);
  if (done.error != 0) Fail(*arg_, "cannot be read: " + Cause(done.error));
  // A short transfer shrinks the buffer, so callers must go by the size returned, not by `count`.
  bytes.resize(done.bytes);
  return bytes;
}

formats::Bytes Input::ReadAll(std::uint64_t most) {
  if (size_ > most)
    Fail(*arg_, "is " + std::to_string(size_) + " bytes, more than the " + std::to_string(most) +
                    " it may hold");
  // One byte more than it holds shows a file that grew since it was opened.
  formats::Bytes bytes = Read(0, static_cast<std::size_t>(std::min(size_, most) + 1));
  // With a limit of 100, a file of 100 bytes is asked for 101, and getting all 101 fails here. One
  // of 10 bytes is asked for 11, so growth below the limit is let through.
  if (bytes.size() > most)
    Fail(*arg_, "grew past the " + std::to_string(most) + " bytes it may hold while read");
  return bytes;
}

Output::Output(const Arg& out, const std::vector<const Arg*>& inputs, bool force) : out_(&out) {
  FileSystem& files = HostFileSystem();
  // Comes before `force` is looked at, so --force cannot replace an input either.
  for (const Arg* input : inputs)
    if (files.SameFile(out.path, input->path))
      Fail(out, "is " + input->text + " itself: name another file to write");
  const bool taken = files.HasEntry(out.path);
  EntryStatus replaced;
  if (taken) {
    if (!force) Fail(out, "exists already (--force replaces it)");
    replaced = files.Status(out.path);
    if (replaced.kind == EntryKind::kFolder) Fail(out, "is a folder");
    if (replaced.kind != EntryKind::kFile)
      Fail(out, "not a regular file: --force replaces only one");
  }
  // A name of its own beside OUT, made new: never a file or a link already there.
  std::random_device random;
  for (int attempt = 0; attempt < 100 && file_ == nullptr; ++attempt) {
    auto name = out.path.filename();
    name += ".part" + std::to_string(random() % 1000000u);
    const auto temporary = out.path.parent_path() / name;
    if (files.HasEntry(temporary)) continue;
    Opened opened = files.Open(temporary, OpenMode::kCreateNew);
    // The name was taken between the check above and the exclusive open, so another is tried; an
    // error with no such entry is a real one and ends the command.
    if (opened.error != 0 && files.HasEntry(temporary)) continue;
    if (opened.error != 0) Fail(out, "cannot be written: " + Cause(opened.error));
    file_ = std::move(opened.file);
    temporary_ = temporary;
  }
  if (file_ == nullptr) Fail(out, "cannot be written: no free name for it beside it");
  if (taken) {
    // A constructor that throws never gets its destructor run, so the temporary file is closed and
    // removed by hand before Fail.
    if (const int error = file_->SetPermissions(replaced.permissions); error != 0) {
      file_.reset();
      files.Remove(temporary_);
      temporary_.clear();
      Fail(out, "cannot be written: " + Cause(error));
    }
  }
}

Output::~Output() {
  // Empty once Commit has renamed the file, when nothing is left to remove.
  if (temporary_.empty()) return;
  file_.reset();
  HostFileSystem().Remove(temporary_);
}

void Output::Write(formats::ByteView bytes) {
  const Transfer done = file_->Write(written_, bytes);
  // Counted before the error check; successive calls append, each starting where the last transfer
  // ended.
  written_ += done.bytes;
  if (done.error != 0) Fail(*out_, "cannot be written: " + Cause(done.error));
}

void Output::Commit() {
  FileSystem& files = HostFileSystem();
  int error = file_->Flush();
  // Close runs even after a failed flush, but the first error is the one reported. The rename
  // waits for both to succeed, so OUT never receives a file whose flush or close failed.
  if (const int closed = file_->Close(); error == 0) error = closed;
  if (error == 0) error = files.Rename(temporary_, out_->path);
  if (error != 0) Fail(*out_, "cannot be written: " + Cause(error));
  // Cleared only after the rename; when Fail throws above, the name is still set and the
  // destructor removes the file.
  temporary_.clear();
}

void WriteOut(const Arg& out, const std::vector<const Arg*>& inputs, bool force,
              formats::ByteView bytes) {
  Output output(out, inputs, force);
  output.Write(bytes);
  output.Commit();
}

}  // namespace marl::terrain
