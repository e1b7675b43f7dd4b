/*
 * Runs fetch_metadata through the table. A missing url is rejected by name, and a fake yt-dlp
 * printing JSON is mapped into the record: channel becomes uploader, 61 seconds becomes "01:01"
 * and 61.0, the thumbnail is empty, and one default resolution is listed.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "command_table.hpp"
#include "support/recording_emitter.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

using MetadataCommand = testing::TempDataDir;

TEST_F(MetadataCommand, AnswersTheRecordOrTheRejection) {
    AppState state{AppConfig{}};
    testing::RecordingEmitter events;
    CommandTable table(state, events);
    EXPECT_EQ(table.call("fetch_metadata", nlohmann::json::object()).error(),
              "command fetch_metadata missing required key url");

    fake_tool("yt-dlp",
              "#!/bin/sh\necho '{\"title\":\"Klip\",\"channel\":\"K\",\"duration\":61}'\n");
    // Keys absent from the tool's JSON still appear in the answer with defaults, such as
    // is_playlist false and playlist_count null.
    EXPECT_EQ(table.call("fetch_metadata", {{"url", "https://x"}}),
              R"x({"url":"https://x","title":"Klip","uploader":"K","duration":"01:01",)x"
              R"x("duration_seconds":61.0,"thumbnail":"","resolutions":["Best Quality (En İyi)"],)x"
              R"x("is_playlist":false,"playlist_count":null})x");
    EXPECT_TRUE(events.events().empty());
}

}  // namespace
}  // namespace vantrel
