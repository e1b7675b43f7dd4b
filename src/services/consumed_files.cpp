/*
 * Groups announced media files by playlist item, so that post-processing inputs can be told from
 * their result. media_ starts with one empty item, and a next-item marker opens a new one only
 * when the current item holds something. items() reports each item of more than one file as its
 * last file, made from the earlier ones.
 */
#include "services/consumed_files.hpp"

#include <algorithm>

namespace vantrel {

void ConsumedFiles::note(const AnnouncedFile& file) {
    switch (file.kind) {
        case AnnouncedFile::Kind::Destination:
        case AnnouncedFile::Kind::AlreadyThere: {
            // Only side files announced before this point are excluded.
            if (side_files_.contains(file.path)) {
                return;
            }
            std::vector<std::string>& media = media_.back();
            // A repeated announcement (a resumed fragment) is the same file, not a new result.
            if (std::find(media.begin(), media.end(), file.path) == media.end()) {
                media.push_back(file.path);
            }
            return;
        }
        case AnnouncedFile::Kind::SideFile:
            side_files_.insert(file.path);
            return;
        case AnnouncedFile::Kind::NextItem:
            if (!media_.back().empty()) {
                media_.emplace_back();
            }
            return;
    }
}

std::vector<ConsumedFiles::Item> ConsumedFiles::items(bool with_current) const {
    std::vector<Item> items;
    // media_ always holds at least one item, so size() - 1 cannot wrap. Without `with_current`,
    // the item under way is left out.
    const size_t count = with_current ? media_.size() : media_.size() - 1;
    for (size_t i = 0; i < count; ++i) {
        const std::vector<std::string>& media = media_[i];
        if (media.size() > 1) {
            // For example, ["a.f137.mp4", "a.f140.m4a", "a.mp4"] gives result "a.mp4" with the
            // other two as sources.
            items.push_back({media.back(), {media.begin(), media.end() - 1}});
        }
    }
    return items;
}

}  // namespace vantrel
