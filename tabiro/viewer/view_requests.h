// What the viewer hands to the core: the keys a view does not use, the
// links the user follows and the menu's save. The viewer calls nothing of
// the core; the core registers one handler for these when it makes its
// browser record (registerRequestHandler, viewer_state.h), and the viewer
// calls that.
#pragma once
#include <cstdint>

struct KeyEvent;
struct Screen;  // the core's: a view only carries the one that owns it

enum class ViewRequestKind : uint8_t {
  kKey,     // event: a key the view does not use
  kFollow,  // url (its fragment on), referrer: a link the user followed
  kSave,    // the menu's [0]: the save dialog for the screen's page
};

struct ViewRequest {
  ViewRequestKind kind;
  const KeyEvent* event;
  const char* url;
  const char* referrer;
  bool newScreen;  // kFollow: into a new screen (SHIFT+RETURN)
};

// screen: the view's owner, null when it has none.
using ViewRequestHandler = void (*)(Screen* screen, const ViewRequest& request);

// The handler of the viewer state in use (kept by viewer_state.cpp).
ViewRequestHandler currentRequestHandler();

// Hands the request to the core; dropped while none is registered. The
// view that asked may be gone on return.
void requestCore(Screen* screen, const ViewRequest& request);
// A key event a view does not use, for the screen's commands; nothing for
// a view without a screen.
void passKeyToCore(Screen* screen, const KeyEvent* event);
