#pragma once

#include <string_view>

namespace vantrel::context {

// The one window the shell creates at start. Everything not listed keeps the toolkit's
// default: maximisable, minimisable, closable, focused and visible when created.
struct WindowSettings {
    std::string_view label;
    std::string_view title;
    std::string_view page;  // an asset key without its leading "/"
    int width;
    int height;
    int min_width;
    int min_height;
    bool centered;
    bool decorated;
    bool resizable;
};

inline constexpr WindowSettings kMainWindow{
    .label = "main",
    .title = "Vantrel",
    .page = "index.html",
    .width = 1040,
    .height = 720,
    .min_width = 900,
    .min_height = 600,
    .centered = true,
    .decorated = false,
    .resizable = true,
};

}  // namespace vantrel::context
