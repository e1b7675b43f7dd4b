#pragma once

#include "error.hpp"
#include "services/download_run.hpp"

namespace vantrel {

// The end of a download once pump_lines has stopped at `end`. A cancelled download waits for
// yt-dlp (killing its tree after the grace), removes what it wrote (a live recording is kept),
// and ends with AppError::cancelled(). Otherwise yt-dlp's exit decides: a success is recorded in
// the history and announced with "download-complete"; a failure removes the download's partial
// files and ends with a Download error.
Result<void> finish_download(DownloadRun& run, PumpEnd end);

}  // namespace vantrel
