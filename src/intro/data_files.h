// The six data files the intro reads, by the names the data generator writes them under.
#pragma once

namespace tovel {

inline constexpr const char* kStaticFirstPicture = "kzo-mupt.001";   // the static scene
inline constexpr const char* kStaticSecondPicture = "kzo-mupt.002";  // the static scene
inline constexpr const char* kTvPicture = "kzo-mupt.003";  // the picture scene, the scroller
inline constexpr const char* kBirthdayPicture = "kzo-mupt.004";  // the opening
inline constexpr const char* kTitlePicture = "kzo-mupt.005";     // the opening
inline constexpr const char* kMusicFile = "kzo-mupt.666";

// The file whose presence marks a folder as holding the data.
inline constexpr const char* kDataProbeFile = kStaticFirstPicture;

}  // namespace tovel
