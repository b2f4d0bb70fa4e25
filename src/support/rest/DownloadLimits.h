#pragma once
// Limits of what one HTTP call may bring in, by kind of download. Every answer is read into
// memory, and most addresses come from outside (contexts, the brand's configuration): a reply
// that never ends or drips one byte at a time must end in an error, not in memory growing
// without bound. The sizes are far above anything a brand sends.

#include <QtGlobal>
#include <chrono>

namespace vitrel::support::rest::limits {

inline constexpr qint64 kMiB = 1024 * 1024;

/// Backend answers (token, pairing payload, connect reply, subscription with a context).
inline constexpr qint64 kApiReplyBytes = 8 * kMiB;
/// Dish, promotion, greeting and carousel pictures.
inline constexpr qint64 kPictureBytes = 32 * kMiB;
/// One font file of the brand.
inline constexpr qint64 kFontBytes = 32 * kMiB;
/// The build and design configuration document of the debug source.
inline constexpr qint64 kConfigurationBytes = 8 * kMiB;
/// A design mock-up frame exported as PNG, and the export API's answer that names it.
inline constexpr qint64 kMockupFrameBytes = 32 * kMiB;

/// Whole-call limit of every request unless it sets its own.
inline constexpr std::chrono::milliseconds kTotalTimeout{std::chrono::seconds(90)};
/// Whole-call limit of the large downloads (fonts, mock-up frames).
inline constexpr std::chrono::milliseconds kLargeDownloadTimeout{std::chrono::seconds(180)};

}  // namespace vitrel::support::rest::limits
