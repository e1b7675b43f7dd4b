// Writes the application's icons from the page's logo: PNGs at the desktop's sizes and
// icon.ico with the 16 to 256 pixel images.   make_icons <logo.png> <icons folder>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Image {
    int size;
    std::string file;
};

const std::vector<Image> kImages = {
    {16, "16x16.png"},     {24, "24x24.png"},          {32, "32x32.png"},
    {48, "48x48.png"},     {64, "64x64.png"},          {128, "128x128.png"},
    {256, "256x256.png"},  {256, "128x128@2x.png"},    {512, "512x512.png"},
    {512, "icon.png"},
};
const std::vector<int> kIcoSizes = {16, 24, 32, 48, 64, 256};

std::string png_bytes(GdkPixbuf* image) {
    gchar* buffer = nullptr;
    gsize size = 0;
    if (!gdk_pixbuf_save_to_buffer(image, &buffer, &size, "png", nullptr, nullptr)) {
        return {};
    }
    std::string out(buffer, size);
    g_free(buffer);
    return out;
}

void put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}
void put32(std::string& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xffff));
    put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons <logo.png> <icons folder>\n");
        return 2;
    }
    GError* error = nullptr;
    GdkPixbuf* logo = gdk_pixbuf_new_from_file(argv[1], &error);
    if (logo == nullptr) {
        std::fprintf(stderr, "make_icons: %s\n", error->message);
        return 1;
    }
    const std::string folder = argv[2];
    auto scaled = [&](int size) {
        return gdk_pixbuf_scale_simple(logo, size, size, GDK_INTERP_HYPER);
    };
    for (const Image& image : kImages) {
        GdkPixbuf* icon = scaled(image.size);
        const std::string path = folder + "/" + image.file;
        if (!gdk_pixbuf_save(icon, path.c_str(), "png", &error, nullptr)) {
            std::fprintf(stderr, "make_icons: %s: %s\n", path.c_str(), error->message);
            return 1;
        }
        g_object_unref(icon);
    }

    // ICO with PNG-compressed entries, 32 bits per pixel.
    std::vector<std::string> pngs;
    for (int size : kIcoSizes) {
        GdkPixbuf* icon = scaled(size);
        pngs.push_back(png_bytes(icon));
        g_object_unref(icon);
    }
    std::string ico;
    put16(ico, 0);
    put16(ico, 1);
    put16(ico, static_cast<uint16_t>(pngs.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(pngs.size());
    for (size_t i = 0; i < pngs.size(); ++i) {
        const auto side = static_cast<char>(kIcoSizes[i] >= 256 ? 0 : kIcoSizes[i]);
        ico += side;
        ico += side;
        ico += '\0';
        ico += '\0';
        put16(ico, 1);
        put16(ico, 32);
        put32(ico, static_cast<uint32_t>(pngs[i].size()));
        put32(ico, offset);
        offset += static_cast<uint32_t>(pngs[i].size());
    }
    for (const std::string& png : pngs) {
        ico += png;
    }
    std::ofstream out(folder + "/icon.ico", std::ios::binary | std::ios::trunc);
    out << ico;
    g_object_unref(logo);
    return out.good() ? 0 : 1;
}
