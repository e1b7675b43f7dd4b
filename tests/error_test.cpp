/*
 * Checks AppError's nine kinds. Each display text is a fixed prefix per kind, then ": " and the
 * message, except the cancellation, which has a fixed text. The JSON form is that display text as
 * one JSON string. Conversions from error codes, errno and JSON exceptions keep only the source's
 * message text.
 */
#include "error.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

TEST(AppError, DisplayTextsOfAllNineVariants) {
    struct Case {
        AppError error;
        std::string display;
    };
    // The last case shows that an empty message keeps the prefix and the ": " separator.
    const Case cases[] = {
        {AppError::io("disk"), "G/Ç Hatası: disk"},
        {AppError::network("timeout"), "Ağ Hatası: timeout"},
        {AppError::process("spawn"), "Süreç Hatası: spawn"},
        {AppError::not_found("Aktif indirme işlemi bulunamadı"),
         "Bulunamadı: Aktif indirme işlemi bulunamadı"},
        {AppError::invalid_input("url"), "Geçersiz Girdi: url"},
        {AppError::json("bad"), "JSON Serileştirme Hatası: bad"},
        {AppError::download("exit 1"), "İndirme Hatası: exit 1"},
        {AppError::cancelled(), "İşlem kullanıcı tarafından iptal edildi"},
        {AppError::internal("task"), "Dahili Sistem Hatası: task"},
        {AppError::io(""), "G/Ç Hatası: "},
    };
    for (const Case& c : cases) {
        // The "iptal" check guards the page's way of telling a cancellation apart from other
        // errors.
        EXPECT_EQ(c.error.display(), c.display);
        // The page tells a cancellation by "iptal"; no other prefix may contain it.
        EXPECT_EQ(c.display.find("iptal") != std::string::npos,
                  c.error.kind() == AppError::Kind::Cancelled)
            << c.display;
    }
}

TEST(AppError, JsonFormIsOneStringOfTheDisplayText) {
    EXPECT_EQ(AppError::cancelled().to_json_text(), "\"İşlem kullanıcı tarafından iptal edildi\"");
    // A quote, a backslash and a newline in the message must come out as JSON escapes, and parsing
    // the text back must give display() exactly.
    const AppError tricky = AppError::process("a \"quoted\" \\ path\nnext");
    const std::string text = tricky.to_json_text();
    EXPECT_EQ(text, R"("Süreç Hatası: a \"quoted\" \\ path\nnext")");
    EXPECT_EQ(nlohmann::json::parse(text).get<std::string>(), tricky.display());
}

TEST(AppError, ConversionsKeepOnlyTheSourceText) {
    // Only the standard message of the error code is kept, under the io kind.
    EXPECT_EQ(AppError::from(std::make_error_code(std::errc::no_such_file_or_directory)),
              AppError::io("No such file or directory"));
    EXPECT_EQ(AppError::from_errno(EACCES), AppError::io("Permission denied"));
    // Parsing "{" must throw; the ADD_FAILURE fires only if it does not.
    try {
        const auto never = nlohmann::json::parse("{");
        ADD_FAILURE() << never.dump();
    } catch (const std::exception& e) {
        const AppError error = AppError::from_json_error(e);
        EXPECT_EQ(error.kind(), AppError::Kind::Json);
        EXPECT_EQ(error.message(), e.what());
    }
}

}  // namespace
}  // namespace vantrel
