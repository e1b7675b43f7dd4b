/*
 * Tests the history list's JSON writers and its reader. The pretty writer indents by two spaces
 * with each item's keys in a fixed order, the compact writer leaves out all whitespace, and both
 * write "[]" for an empty list. The reader turns a whole text into a vector and takes each item
 * either as an object or as an eight-element array. It refuses the entire list if any element is
 * malformed, and its message says where in the text it stopped.
 */
#include "models/history.hpp"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// The values hold quotes, a backslash and non-ASCII text, so escaping is checked byte for byte.
const HistoryItem kFirst{"dl-1", "01.05.2026 14:03", "Klip \"bir\".mp4", "https://x.test/a",
                         "mp4",  "12.5 MB",          "/tmp/a\\b.mp4",    "completed"};
// An empty file_path and a multibyte size value cover empty and non-ASCII strings.
const HistoryItem kSecond{"dl-2", "02.05.2026 09:00", "Şarkı", "https://x.test/b", "mp3", "—",
                          "",     "completed"};

TEST(HistoryWriters, PrettyAndCompactFormsAreByteExact) {
    EXPECT_EQ(history_pretty_json_text({}), "[]");
    EXPECT_EQ(history_compact_json_text({}), "[]");
    EXPECT_EQ(history_pretty_json_text({kFirst, kSecond}), R"j([
  {
    "id": "dl-1",
    "date": "01.05.2026 14:03",
    "title": "Klip \"bir\".mp4",
    "url": "https://x.test/a",
    "format": "mp4",
    "size": "12.5 MB",
    "file_path": "/tmp/a\\b.mp4",
    "status": "completed"
  },
  {
    "id": "dl-2",
    "date": "02.05.2026 09:00",
    "title": "Şarkı",
    "url": "https://x.test/b",
    "format": "mp3",
    "size": "—",
    "file_path": "",
    "status": "completed"
  }
])j");
    EXPECT_EQ(history_compact_json_text({kSecond}),
              R"j([{"id":"dl-2","date":"02.05.2026 09:00","title":"Şarkı",)j"
              R"j("url":"https://x.test/b","format":"mp3","size":"—","file_path":"",)j"
              R"j("status":"completed"}])j");
    // One item's compact dump, with non-ASCII left unescaped, must equal the one-item compact list
    // without its brackets, so the item writer and the list writer agree.
    EXPECT_EQ(history_item_to_json(kSecond).dump(-1, ' ', false),
              history_compact_json_text({kSecond}).substr(
                  1, history_compact_json_text({kSecond}).size() - 2));
}

TEST(HistoryReader, RoundTripsAndAcceptsArrayFormAndExtraMembers) {
    const auto read = history_from_text(history_pretty_json_text({kFirst, kSecond}));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, (std::vector<HistoryItem>{kFirst, kSecond}));

    // One array-form item and one object-form item in the same list; the object's keys are out of
    // order and an unknown key appears twice, which is accepted, unlike a repeated known key.
    const auto mixed = history_from_text(
        R"([["a","d","t","u","f","s","p","completed"],)"
        R"({"status":"x","extra":[1,{"k":null}],"file_path":"","size":"","format":"",)"
        R"("url":"","title":"","date":"","id":"b","extra":0}])");
    ASSERT_TRUE(mixed) << mixed.error();
    ASSERT_EQ(mixed->size(), 2u);
    EXPECT_EQ((*mixed)[0].status, "completed");
    EXPECT_EQ((*mixed)[1].id, "b");
    EXPECT_EQ((*mixed)[1].status, "x");
}

TEST(HistoryReader, OneBadElementRefusesTheList) {
    // A valid single object: on its own it shows that a bare object is not a list, and inside a
    // list it sits beside the bad elements.
    const std::string ok = R"({"id":"a","date":"","title":"","url":"","format":"","size":"",)"
                           R"("file_path":"","status":"completed"})";
    struct Case {
        std::string text;
        std::string error;
    };
    // Apart from empty input, each message ends with the line and column where reading stopped,
    // and it is matched as a substring.
    const std::vector<Case> cases = {
        {"",
         "syntax error while parsing value - unexpected end of input; expected '[', '{', or "
         "a literal"},
        {ok, "invalid type: map, expected a sequence at line 1 column 98"},
        {"[" + ok + R"(,{"id":"b"}])", "missing field `date` at line 1 column 110"},
        {R"([{"id":"a","date":"","title":"","url":"","format":"","size":5,"file_path":"",)"
         R"("status":"completed"}])",
         "invalid type: integer `5`, expected a string at line 1 column 61"},
        {R"([{"id":"a","id":"a","date":"","title":"","url":"","format":"","size":"",)"
         R"("file_path":"","status":"completed"}])",
         "duplicate field `id` at line 1 column 15"},
        {R"([["a","d","t","u","f","s","p"]])",
         "invalid length 7, expected struct HistoryItem with 8 elements at line 1 column 30"},
        {R"([["a","d","t","u","f","s","p","c","x"]])",
         "invalid length 9, expected fewer elements in array at line 1 column 38"},
        {R"([["a","d","t","u","f","s","p",null]])",
         "invalid type: null, expected a string at line 1 column 34"},
        {"[" + ok + "] []", ""},
        {"[7]", "invalid type: integer `7`, expected struct HistoryItem at line 1 column 2"},
    };
    for (const Case& c : cases) {
        const auto read = history_from_text(c.text);
        ASSERT_FALSE(read) << c.text;
        // An empty expected text checks only that reading fails, as with content trailing after
        // the list.
        if (!c.error.empty()) {
            EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
        }
    }
}

}  // namespace
}  // namespace vantrel
