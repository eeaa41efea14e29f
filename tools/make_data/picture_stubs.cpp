/*
 * Every function here returns a value-initialised Picture and draws nothing into it.
 */
#include "pictures.h"
namespace tovel::art {
Picture DrawStaticLogo() {
    return {};
}
Picture DrawStaticCandle() {
    return {};
}
Picture DrawTvSet() {
    return {};
}
}  // namespace tovel::art
