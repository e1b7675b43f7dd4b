/*
 * Tests AppConfig's defaults, its two writers and its two readers. The writers must match a
 * fixture byte for byte, escaping only what JSON requires. config_from_text and config_from_json
 * must accept and refuse the same inputs. They take an object with every field, where only
 * auto_update_on_startup may be missing and then defaults to true, or an array of 19 or 20 values
 * in field order. Unknown members are skipped, keys are case-sensitive, and concurrent_fragments
 * must be a plain integer from 0 to 4294967295. Errors name the problem, and from text they add a
 * line and column.
 */
#include "models/config.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

// The settings file that the page's tests share, as AppConfig::defaults() writes it; here its
// download folder lies outside ASCII, which the writers keep unescaped.
const std::string& defaults_pretty() {
    // Built once per process. It reads the fixture and swaps the ASCII download folder for a
    // non-ASCII one; if the folder text is absent, find gives npos and replace throws
    // std::out_of_range.
    static const std::string text = [] {
        std::ifstream in(VANTREL_TEST_FIXTURES "/settings.json", std::ios::binary);
        std::string t{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string folder = "\"/home/user/Downloads\"";
        t.replace(t.find(folder), folder.size(), "\"/home/ayşe/İndirilenler\"");
        return t;
    }();
    return text;
}

AppConfig sample_defaults() {
    ::setenv("XDG_DOWNLOAD_DIR", "/home/ayşe/İndirilenler", 1);
    return AppConfig::defaults();
}

// The defaults' pretty text with one member's line replaced (or removed when `line` is empty).
std::string with_member(std::string_view key, std::string_view line) {
    std::string text = defaults_pretty();
    // Matches the member by its two-space indent and quoted key, taking the first such line, and
    // replaces everything from the indent through its newline.
    const size_t at = text.find("  \"" + std::string(key) + "\"");
    const size_t end = text.find('\n', at);
    text.replace(at, end - at + 1, line.empty() ? std::string() : std::string(line) + "\n");
    // auto_update_on_startup is the last member, so after its line is removed, the last ",\n" left
    // in the text belongs to the member before it.
    if (line.empty() && key == "auto_update_on_startup") {
        // The member before it loses its comma.
        text.replace(text.rfind(",\n"), 2, "\n");
    }
    return text;
}

TEST(AppConfigDefaults, WritersAreByteExact) {
    // Both writers use the same field order; compact has no spaces, and pretty must equal the
    // fixture exactly.
    const AppConfig config = sample_defaults();
    EXPECT_EQ(config_pretty_json_text(config), defaults_pretty());
    EXPECT_EQ(config_compact_json_text(config),
              R"j({"theme":"dark","download_dir":"/home/ayşe/İndirilenler","video_format":"mp4",)j"
              R"j("video_quality":"Best Quality (En İyi)","audio_format":"mp3",)j"
              R"j("audio_quality":"Best Quality (En İyi)","cookies_mode":"none",)j"
              R"j("cookies_browser":"chrome","cookies_path":"","embed_subtitles":false,)j"
              R"j("subtitle_lang":"tr,en","embed_thumbnail":true,"add_metadata":true,)j"
              R"j("concurrent_fragments":4,"speed_limit":"","proxy":"","ignore_errors":true,)j"
              R"j("sponsorblock_remove":false,)j"
              R"j("sponsorblock_cats":"sponsor,intro,outro,selfpromo,interaction",)j"
              R"j("auto_update_on_startup":true})j");
}

TEST(AppConfigDefaults, DownloadDirFallsBackToRelativeText) {
    ::unsetenv("XDG_DOWNLOAD_DIR");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    // With XDG_DOWNLOAD_DIR, XDG_CONFIG_HOME and HOME all unset, the default folder is the
    // relative text "Downloads".
    EXPECT_EQ(AppConfig::defaults().download_dir, "Downloads");
}

TEST(AppConfigWriters, EscapeOnlyWhatJsonRequires) {
    AppConfig config = sample_defaults();
    // The quote, backslash, newline, tab and 0x01 are escaped, while the Turkish letters and the
    // emoji stay raw UTF-8; the pretty text must read back to an equal config.
    config.proxy = "q\"b\\s\n\t\x01 ğüşİ 🎬";
    const std::string compact = config_compact_json_text(config);
    EXPECT_NE(compact.find(R"("proxy":"q\"b\\s\n\t\u0001 ğüşİ 🎬")"), std::string::npos) << compact;
    EXPECT_EQ(config_from_text(config_pretty_json_text(config)), config);

    // Every control character below U+0020 is escaped (short forms where JSON has them, else
    // \u00xx in lower case); DEL, C1 controls, the slash and the line separators are not.
    std::string controls;
    // Builds all 32 control characters, 0x00 to 0x1F, in order.
    for (int c = 0; c < 0x20; ++c) {
        controls += static_cast<char>(c);
    }
    // DEL, U+0085, the slash and U+2028 follow the controls and must pass through unescaped.
    config.proxy = controls + "\x7F\u0085/\u2028";
    const std::string expected =
        R"("proxy":")"
        R"(\u0000\u0001\u0002\u0003\u0004\u0005\u0006\u0007\b\t\n\u000b\f\r\u000e\u000f)"
        R"(\u0010\u0011\u0012\u0013\u0014\u0015\u0016\u0017\u0018\u0019\u001a\u001b\u001c\u001d)"
        R"(\u001e\u001f)"
        "\x7F\u0085/\u2028\",";
    EXPECT_NE(config_compact_json_text(config).find(expected), std::string::npos)
        << config_compact_json_text(config);
    // expected.substr(0, 8) is "proxy" with its quotes and colon, exactly 8 bytes, so this checks
    // that the pretty writer puts one space after the colon at a two-space indent.
    EXPECT_NE(config_pretty_json_text(config).find("\n  " + expected.substr(0, 8) + " " +
                                                   expected.substr(8)),
              std::string::npos)
        << config_pretty_json_text(config);
    EXPECT_EQ(config_from_text(config_pretty_json_text(config)), config);
}

TEST(AppConfigReader, AcceptsAndRefusesTheSameFromTextAndFromValue) {
    struct Case {
        std::string name;
        std::string text;
        bool accepted;
    };
    const std::string d = defaults_pretty();
    // "Theme" is an unknown key, so theme itself is missing and the input is refused.
    // Whole-looking floats such as 4.0 and 4e0 are refused just like 4.5. Array inputs need 19 or
    // 20 values, so 18 and 21 are refused.
    const std::vector<Case> cases = {
        {"defaults", d, true},
        {"surrounding whitespace", "\n  " + d + " \r\n\t", true},
        {"extra member", with_member("theme", R"(  "theme": "light", "extra": {"a": [1, null]},)"),
         true},
        {"unknown key given twice",
         with_member("theme", R"(  "later": 1, "theme": "light", "later": [true],)"), true},
        {"key repeated only inside an unknown member",
         with_member("theme", R"(  "theme": "light", "x": {"theme": 1, "theme": 2},)"), true},
        {"key that differs in case", with_member("theme", R"(  "Theme": "light",)"), false},
        {"no auto_update_on_startup", with_member("auto_update_on_startup", ""), true},
        {"no proxy", with_member("proxy", ""), false},
        {"empty download_dir", with_member("download_dir", R"(  "download_dir": "",)"), true},
        {"fragments 0", with_member("concurrent_fragments", R"(  "concurrent_fragments": 0,)"),
         true},
        {"fragments max",
         with_member("concurrent_fragments", R"(  "concurrent_fragments": 4294967295,)"), true},
        {"fragments -1", with_member("concurrent_fragments", R"(  "concurrent_fragments": -1,)"),
         false},
        {"fragments 4.5", with_member("concurrent_fragments", R"(  "concurrent_fragments": 4.5,)"),
         false},
        {"fragments 4.0", with_member("concurrent_fragments", R"(  "concurrent_fragments": 4.0,)"),
         false},
        {"fragments 4e0", with_member("concurrent_fragments", R"(  "concurrent_fragments": 4e0,)"),
         false},
        {"fragments too large",
         with_member("concurrent_fragments", R"(  "concurrent_fragments": 4294967296,)"), false},
        {"fragments text", with_member("concurrent_fragments", R"(  "concurrent_fragments": "4",)"),
         false},
        {"flag as text", with_member("embed_subtitles", R"(  "embed_subtitles": "true",)"), false},
        {"flag as number", with_member("add_metadata", R"(  "add_metadata": 1,)"), false},
        {"auto update null",
         with_member("auto_update_on_startup", R"(  "auto_update_on_startup": null)"), false},
        {"text as null", with_member("theme", R"(  "theme": null,)"), false},
        {"text as number", with_member("theme", R"(  "theme": 5,)"), false},
        {"array of 20",
         R"(["dark","d","mp4","q","mp3","q","none","chrome","",false,"tr",true,true,4,"","",true,false,"s",false])",
         true},
        {"array of 19",
         R"(["dark","d","mp4","q","mp3","q","none","chrome","",false,"tr",true,true,4,"","",true,false,"s"])",
         true},
        {"array of 18",
         R"(["dark","d","mp4","q","mp3","q","none","chrome","",false,"tr",true,true,4,"","",true,false])",
         false},
        {"array of 21",
         R"(["dark","d","mp4","q","mp3","q","none","chrome","",false,"tr",true,true,4,"","",true,false,"s",false,1])",
         false},
        {"array with a wrong type",
         R"(["dark","d","mp4","q","mp3","q","none","chrome","",false,"tr",true,true,"4","","",true,false,"s"])",
         false},
        {"a string", R"("dark")", false},
        {"null", "null", false},
        {"empty object", "{}", false},
    };
    for (const Case& c : cases) {
        const auto from_text = config_from_text(c.text);
        EXPECT_EQ(from_text.has_value(), c.accepted)
            << c.name << ": " << (from_text ? "" : from_text.error());
        // The same text, parsed first by nlohmann, must get the same verdict from
        // config_from_json, and an equal config when both accept.
        const auto from_value = config_from_json(nlohmann::json::parse(c.text));
        EXPECT_EQ(from_value.has_value(), c.accepted)
            << c.name << ": " << (from_value ? "" : from_value.error());
        if (from_text && from_value) {
            EXPECT_EQ(*from_text, *from_value) << c.name;
        }
    }
}

TEST(AppConfigReader, ReadsValuesAndDefaultsOnlyAutoUpdate) {
    // The array holds all 20 fields in order; its last value sets auto_update_on_startup to false,
    // and 4294967295 is the u32 maximum.
    auto from_array = config_from_text(
        R"(["light","/x","webm","v","opus","a","file","firefox","/c.txt",true,"de",false,false,)"
        R"(4294967295,"1M","socks5://h",false,true,"sponsor",)"
        R"(false])");
    ASSERT_TRUE(from_array) << from_array.error();
    EXPECT_EQ(from_array->theme, "light");
    EXPECT_EQ(from_array->cookies_path, "/c.txt");
    EXPECT_TRUE(from_array->embed_subtitles);
    EXPECT_EQ(from_array->concurrent_fragments, 4294967295u);
    EXPECT_EQ(from_array->proxy, "socks5://h");
    EXPECT_FALSE(from_array->auto_update_on_startup);

    auto no_auto = config_from_text(with_member("auto_update_on_startup", ""));
    ASSERT_TRUE(no_auto);
    EXPECT_TRUE(no_auto->auto_update_on_startup);
    auto off = config_from_text(
        with_member("auto_update_on_startup", R"(  "auto_update_on_startup": false)"));
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->auto_update_on_startup);

    // A value built in code (not parsed) holds small integers as signed numbers.
    nlohmann::json built = nlohmann::json::parse(defaults_pretty());
    // Parsed non-negative integers are stored as unsigned, while this assignment stores a signed
    // integer, so config_from_json must accept both kinds.
    built["concurrent_fragments"] = 8;
    auto from_built = config_from_json(built);
    ASSERT_TRUE(from_built) << from_built.error();
    EXPECT_EQ(from_built->concurrent_fragments, 8u);
}

TEST(AppConfigReader, ErrorsNameTheKeyAndFromTextTheLineAndColumn) {
    struct Case {
        std::string text;
        std::string from_text;
        std::string from_value;  // empty: the case is about text only
    };
    // Columns count bytes and point at the last byte of the offending token. In `
    // "concurrent_fragments": "4",` the value "4" spans columns 27 to 29, so column 29 is
    // reported. A repeated key is reported at the end of its second occurrence, column 26, and a
    // missing field is reported where the object ends.
    const std::vector<Case> cases = {
        {with_member("proxy", ""), "missing field `proxy` at line 21 column 1",
         "missing field `proxy`"},
        {with_member("concurrent_fragments", R"(  "concurrent_fragments": "4",)"),
         "invalid type: string \"4\", expected u32 at line 15 column 29",
         "invalid type: string \"4\", expected u32"},
        {with_member("concurrent_fragments", R"(  "concurrent_fragments": -1,)"),
         "invalid value: integer `-1`, expected u32 at line 15 column 28",
         "invalid value: integer `-1`, expected u32"},
        {with_member("embed_subtitles", R"(  "embed_subtitles": "true",)"),
         "invalid type: string \"true\", expected a boolean at line 11 column 27",
         "invalid type: string \"true\", expected a boolean"},
        {with_member("theme", R"(  "theme": "dark", "theme": "light",)"),
         "duplicate field `theme` at line 2 column 26", ""},
        {"[1]", "invalid length 1, expected struct AppConfig with 20 elements at line 1 column 3",
         "invalid length 1, expected struct AppConfig with 20 elements"},
        {"7", "invalid type: integer `7`, expected struct AppConfig at line 1 column 1",
         "invalid type: integer `7`, expected struct AppConfig"},
        // A huge refused value is quoted by a short prefix only (cut before a whole character),
        // not copied into the error text, the log line and the diagnostics report.
        {with_member("embed_subtitles", "  \"embed_subtitles\": \"" + std::string(63, 'x') + "ş" +
                                            std::string(10 << 20, 'y') + "\","),
         "invalid type: string \"" + std::string(63, 'x') +
             "…\", expected a boolean at line 11 column 10485848",
         "invalid type: string \"" + std::string(63, 'x') + "…\", expected a boolean"},
    };
    for (const Case& c : cases) {
        auto read = config_from_text(c.text);
        ASSERT_FALSE(read) << c.from_text;
        EXPECT_EQ(read.error(), c.from_text);
        if (!c.from_value.empty()) {
            auto value = config_from_json(nlohmann::json::parse(c.text));
            ASSERT_FALSE(value) << c.from_value;
            EXPECT_EQ(value.error(), c.from_value);
        }
    }
}

TEST(AppConfigReader, DeeplyNestedSkippedMemberIsReadAndPlacedInErrors) {
    // A skipped member may nest as deep as it likes; a refusal still names its line and column.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const auto accepted =
        config_from_text(with_member("theme", R"(  "theme": "x", "deep": )" + deep + ","));
    ASSERT_TRUE(accepted) << accepted.error();
    EXPECT_EQ(accepted->theme, "x");
    const auto refused = config_from_text(R"({"deep": )" + deep + "}");
    ASSERT_FALSE(refused);
    // The object ends at column 200010: 9 bytes of `{"deep": `, then 200000 brackets, then the
    // closing brace, where the missing theme is reported.
    EXPECT_EQ(refused.error(), "missing field `theme` at line 1 column 200010");
}

TEST(AppConfigReader, RefusesTextThatIsNotOneJsonValue) {
    const std::string d = defaults_pretty();
    // The inputs are empty, whitespace only, an unterminated object, trailing text, and a second
    // value. Each error must carry a position and must not show nlohmann's raw exception prefix.
    for (const std::string& text : std::vector<std::string>{"", "   ", "{", d + " x", d + "{}"}) {
        auto read = config_from_text(text);
        ASSERT_FALSE(read) << text;
        EXPECT_NE(read.error().find("at line"), std::string::npos) << read.error();
        EXPECT_FALSE(read.error().starts_with("[json.exception")) << read.error();
    }
}

}  // namespace
}  // namespace vantrel
