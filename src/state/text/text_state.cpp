/*
 * Holds the message records; a reset also puts the icon handle back to -1.
 */
#include "state/text/text_state.h"

namespace orvo {

MessageStateRecord MessageState;
MessageWindowRecord MessageWindow;

void ResetTextRecords() {
  MessageState = {};
  MessageWindow = {};
}

}  // namespace orvo
