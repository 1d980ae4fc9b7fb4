/*
 * Carries out a COPY command and answers with DOS-style messages and an exit status. Interpret
 * splits the tail into words, checks their number and hands the names to CopyFile, which resolves
 * them, refuses what cannot be copied, writes a temporary file beside the target and renames it at
 * the end. RemoveCopyInProgress works out the same temporary name from the same two arguments, so
 * it can clear up after a copy that never finished.
 */
#include "platform/interpreter.h"

#include <array>
#include <vector>

#include "platform/dos_names.h"
#include "platform/error_numbers.h"
#include "platform/file_system.h"

namespace marl {
namespace {

constexpr int kNothingCopied = 1;
constexpr std::string_view kNoneCopied = "        0 file(s) copied\r\n";
constexpr std::string_view kOneCopied = "        1 file(s) copied\r\n";

// The interpreter's message, with the name it is about in upper case.
CopyOutcome Refuse(std::string_view message, std::string_view name = {}) {
  return {false, std::string(message) + Upper(name) + "\r\n" + std::string(kNoneCopied)};
}

// Copies all of `in` to `out`; false when a read or a write failed.
bool CopyBytes(OpenFile& in, OpenFile& out) {
  std::array<std::uint8_t, 65536> buffer;
  for (std::uint64_t offset = 0;;) {
    const Transfer read = in.Read(offset, buffer);
    if (read.error) return false;
    // Only a read of 0 bytes is the end; a short one just moves the offset on by what it gave.
    if (read.bytes == 0) return true;
    const Transfer written = out.Write(offset, std::span(buffer.data(), read.bytes));
    if (written.error) return false;
    offset += read.bytes;
  }
}

// The target's folder, and in it a name no DOS name can take (it starts with a dot).
std::filesystem::path InProgress(const std::filesystem::path& target) {
  constexpr std::string_view kSuffix = ".copying";
  std::filesystem::path::string_type name = target.native();
  // The dot goes in front of the last component, found by counting back its length, so the folder
  // part stays as spelled: DATA/A.TXT becomes DATA/.A.TXT.copying.
  name.insert(name.size() - target.filename().native().size(), 1, '.');
  name.append(kSuffix.begin(), kSuffix.end());
  return name;
}

// The file a copy writes: `to`, or the source's name inside it when it is a folder.
std::filesystem::path TargetOf(const ResolvedName& from, const ResolvedName& to) {
  // The status is asked afresh on each call, so the result depends on whether the destination is a
  // folder at that moment.
  if (HostFileSystem().Status(to.path).kind == EntryKind::kFolder)
    return to.path / from.path.filename();
  return to.path;
}

}  // namespace

void RemoveCopyInProgress(std::string_view source, std::string_view destination) {
  const ResolvedName from = ResolveDosName(source);
  const ResolvedName to = ResolveDosName(destination);
  if (!from.error && !to.error) HostFileSystem().Remove(InProgress(TargetOf(from, to)));
}

std::string Upper(std::string_view text) {
  std::string out(text);
  // Plain ASCII arithmetic, independent of the locale; bytes outside a to z pass through
  // unchanged.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

CopyOutcome CopyFile(std::string_view source, std::string_view destination) {
  FileSystem& files = HostFileSystem();
  const ResolvedName from = ResolveDosName(source);
  if (from.error || files.Status(from.path).kind != EntryKind::kFile)
    return Refuse("File not found - ", source);

  ResolvedName to = ResolveDosName(destination);
  if (to.error) return Refuse("File creation error - ", destination);
  // From here on the checks concern the final file, while the messages still show the destination
  // as it was typed.
  to.path = TargetOf(from, to);
  const EntryStatus to_status = files.Status(to.path);
  const bool exists = to_status.kind != EntryKind::kMissing;
  // The file system decides this, not a comparison of the two paths. A source in the current
  // folder copied with no destination ends here.
  if (exists && files.SameFile(from.path, to.path))
    return Refuse("File cannot be copied onto itself");
  // Reached when the folder named as destination already holds a folder with the source's name.
  if (exists && to_status.kind != EntryKind::kFile)
    return Refuse("File creation error - ", destination);
  if (exists && to_status.read_only) return Refuse("Access denied - ", destination);

  const Opened in = files.Open(from.path, OpenMode::kRead);
  if (in.error) return Refuse("File not found - ", source);
  const std::filesystem::path part = InProgress(to.path);
  files.Remove(part);  // left by a copy cut short
  const Opened out = files.Open(part, OpenMode::kCreateNew);
  switch (out.error) {
    case 0:
      break;
    case kPathNotFound:
      return Refuse("Path not found");
    case kPathFileAccessError:
    case kPermissionDenied:
      return Refuse("Access denied - ", destination);
    default:
      return Refuse("File creation error - ", destination);
  }

  bool ok = CopyBytes(*in.file, *out.file);
  // Flush and Close stand left of && so that they run even after a failed copy, and an earlier
  // failure still keeps ok false. The file is thus closed before it is removed or renamed.
  ok = out.file->Flush() == 0 && ok;
  ok = out.file->Close() == 0 && ok;
  if (!ok) {
    files.Remove(part);
    return Refuse("Insufficient disk space");
  }
  // Until this rename an existing target has not been touched, so every refusal above leaves its
  // contents alone.
  if (files.Rename(part, to.path) != 0) {
    files.Remove(part);
    return Refuse("File creation error - ", destination);
  }
  return {true, std::string(kOneCopied)};
}

std::vector<std::string> CommandWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while ((i = text.find_first_not_of(" \t", i)) != std::string_view::npos) {
    std::string word;
    bool quoted = false;
    // A quote only switches the mode and does not end the word: A" "B gives the one word A B, and
    // "" gives an empty word. An unclosed quote takes in everything to the end of the text.
    for (; i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t')); ++i) {
      if (text[i] == '"')
        quoted = !quoted;
      else
        word += text[i];
    }
    words.push_back(std::move(word));
  }
  return words;
}

Interpreted Interpret(std::string_view tail) {
  const std::vector<std::string> words = CommandWords(tail);
  // The count is tested first, which keeps words[0] and words[1] in range; upper-casing both lets
  // /c copy pass.
  if (words.size() < 2 || Upper(words[0]) != "/C" || Upper(words[1]) != "COPY")
    return {kNothingCopied, "Bad command or file name\r\n"};
  if (words.size() < 3) return {kNothingCopied, "Required parameter missing\r\n"};
  if (words.size() > 4) return {kNothingCopied, "Too many parameters\r\n"};
  // Three words are /C, COPY and a source; the "." then resolves to a folder, and TargetOf adds
  // the source's file name.
  const std::string destination = words.size() == 4 ? words[3] : ".";
  CopyOutcome outcome = CopyFile(words[2], destination);
  return {outcome.copied ? 0 : kNothingCopied, std::move(outcome.messages)};
}

}  // namespace marl
