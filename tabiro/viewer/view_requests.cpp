// Handing requests to the core's handler.
#include "tabiro/viewer/view_requests.h"

void requestCore(Screen* screen, const ViewRequest& request) {
  // The handler is read anew for each request, so it follows whichever viewer state is installed
  // at that moment.
  if (ViewRequestHandler handler = currentRequestHandler()) handler(screen, request);
}

void passKeyToCore(Screen* screen, const KeyEvent* event) {
  if (screen) requestCore(screen, ViewRequest{ViewRequestKind::kKey, event, nullptr, nullptr, false});
}
