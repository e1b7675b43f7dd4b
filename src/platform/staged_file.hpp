#pragma once

// The durable replace: the new version of a file is written aside ("staged") in the folder of
// the file it replaces, given its mode, flushed to the disk, renamed over the old one, and then
// the folder is flushed. A rename within one folder is atomic and the flushes put the data on
// the disk before the new name and the new name before the caller goes on, so after a crash at
// any moment the name holds the old file or the new one, whole, never an empty or a torn one.
//
// Typical uses:
//   - content in memory:
//       const StagingOptions options{.name = ".x.part-", .naming = Unique, .mode = 0755};
//       if (auto ec = platform::replace_durably(target, content, options)) ...
//   - content that arrives in pieces and is checked before it may replace anything:
//       auto staged = platform::StagedFile::create(folder, options);
//       staged->write(piece) ... check the file at staged->path() ...
//       staged->put_in_place(target)
//   - several files that go in place together: create, write and finish() every one first, then
//     put each in place (a failure then happens before anything was replaced, or is a rename
//     the caller can undo).
//
// Errors are the system's codes; each caller words its own message. Only whole files are
// replaced: this is no journal, and a folder that cannot be flushed is not an error (the rename
// has happened; only its survival of a crash is less certain).

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/unique_fd.hpp"

namespace vantrel::platform {

struct StagingOptions {
    enum class Naming {
        // `name` and six letters or digits no file has yet. The file is removed again unless
        // it is put in place: nothing is left behind by a failure.
        Unique,
        // Exactly `name`, replacing a file of that name. A failure leaves it behind holding the
        // bytes that could not be put in place; the next replace reuses the name.
        Fixed,
    };
    std::string name;
    Naming naming = Naming::Unique;
    // The permission bits the file is given before it is flushed. None: those it was created
    // with (0600 for a unique name, 0644 less the umask for a fixed one).
    std::optional<mode_t> mode;
};

class StagedFile {
  public:
    // A new staged file in `folder` (where the file it replaces lives), open for writing.
    static std::expected<StagedFile, std::error_code> create(const std::filesystem::path& folder,
                                                             StagingOptions options);

    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    // Closes the file and, for a unique name, removes it unless it was put in place.
    ~StagedFile();

    // Where the staged file is, to check its content before it goes in place.
    const std::filesystem::path& path() const { return path_; }

    // Appends all of `bytes`.
    std::error_code write(std::string_view bytes);

    // Gives the file its mode, flushes it to the disk and closes it: the file is complete under
    // its staged name. Later writes fail; a second call gives the first call's result.
    std::error_code finish();

    // finish() when it was not called, then renames the file over `target` (in the same folder)
    // and flushes the folder. Afterwards the file is the target's, no longer this object's.
    std::error_code put_in_place(const std::filesystem::path& target);

  private:
    StagedFile(UniqueFd fd, std::filesystem::path path, const StagingOptions& options);

    UniqueFd fd_;
    std::filesystem::path path_;  // empty once put in place
    std::optional<mode_t> mode_;
    bool remove_unless_placed_ = true;
    std::optional<std::error_code> finished_;  // the result of finish(), once called
};

// The whole durable replace of `target` with `content`, staged in the target's folder.
std::error_code replace_durably(const std::filesystem::path& target, std::string_view content,
                                const StagingOptions& options);

}  // namespace vantrel::platform
