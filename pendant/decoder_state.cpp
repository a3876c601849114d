// The one instance of each of the pendant's module-wide records.
#include "pendant/decoder_state.h"

namespace pendant {

DecoderState decoderState;

}  // namespace pendant
