#include "update/executable_kind.hpp"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/unique_fd.hpp"

namespace vantrel::update {

namespace {

// The identifying start of a 64-bit ELF header; a 32-bit one is refused by its class first.
Result<Elf64_Ehdr> read_header(const std::filesystem::path& file) {
    platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return fail(AppError::from_errno(errno));
    }
    Elf64_Ehdr header{};
    ssize_t n = 0;
    do {
        n = ::pread(fd.get(), &header, sizeof header, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return fail(AppError::from_errno(errno));
    }
    if (static_cast<size_t>(n) < EI_NIDENT || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        return fail(AppError::invalid_input("güncelleme dosyası bir program değil"));
    }
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || static_cast<size_t>(n) < sizeof header) {
        return fail(AppError::invalid_input("güncelleme dosyası bu makinenin programı değil"));
    }
    return header;
}

}  // namespace

Result<void> check_same_executable_kind(const std::filesystem::path& candidate,
                                        const std::filesystem::path& running) {
    auto own = read_header(running);
    if (!own) {
        return fail(own.error());
    }
    auto header = read_header(candidate);
    if (!header) {
        return fail(header.error());
    }
    const bool runnable = header->e_type == ET_EXEC || header->e_type == ET_DYN;
    if (!runnable || header->e_ident[EI_DATA] != own->e_ident[EI_DATA] ||
        header->e_machine != own->e_machine) {
        return fail(AppError::invalid_input("güncelleme dosyası bu makinenin programı değil"));
    }
    return {};
}

}  // namespace vantrel::update
