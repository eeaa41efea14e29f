#include "support/hidden_message.h"

namespace tovel {

void HiddenMessageStartup() {}

}  // namespace tovel
