/*
 * Compares the ELF header of a downloaded update with that of the running program. read_header
 * accepts only a complete 64-bit ELF header. check_same_executable_kind reads the running
 * program's header first, then the candidate's, which must be an executable or shared object with
 * the same byte order and machine.
 */
#include "update/executable_kind.hpp"

#include <elf.h>

#include <cstring>
#include <span>

#include "platform/fd_io.hpp"
#include "platform/file_system.hpp"

namespace vantrel::update {

namespace {

// The identifying start of a 64-bit ELF header; a 32-bit one is refused by its class first.
Result<Elf64_Ehdr> read_header(const std::filesystem::path& file) {
    auto fd = platform::open_for_reading(file);
    if (!fd) {
        return fail(AppError::from(fd.error()));
    }
    Elf64_Ehdr header{};
    // Reads at most sizeof header bytes from offset 0; n is what the file held, which is fewer for
    // a short file.
    auto read = platform::read_at(*fd, std::as_writable_bytes(std::span(&header, 1)), 0);
    if (!read) {
        return fail(AppError::from(read.error()));
    }
    const size_t n = *read;
    if (n < EI_NIDENT || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        return fail(AppError::invalid_input("güncelleme dosyası bir program değil"));
    }
    // A 32-bit ELF fails here, as does a 64-bit one cut short before its header ends.
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || n < sizeof header) {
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
