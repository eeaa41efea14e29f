// The six data files the intro reads, by the names the data generator writes them under.
#pragma once

#include <array>

namespace tovel {

// The static scene's two pictures.
inline constexpr const char* kStaticFirstPicture = "kzo-mupt.001";
inline constexpr const char* kStaticSecondPicture = "kzo-mupt.002";
// The picture scene's, behind the scroller too.
inline constexpr const char* kTvPicture = "kzo-mupt.003";
// The opening's two pictures.
inline constexpr const char* kBirthdayPicture = "kzo-mupt.004";
inline constexpr const char* kTitlePicture = "kzo-mupt.005";
// The tune.
inline constexpr const char* kMusicFile = "kzo-mupt.666";

// Every file the intro reads: no output may be one of them, and a folder holds the data
// when all of them are there.
inline constexpr std::array<const char*, 6> kDataFiles = {kStaticFirstPicture, kStaticSecondPicture,
                                                          kTvPicture,          kBirthdayPicture,
                                                          kTitlePicture,       kMusicFile};

}  // namespace tovel
