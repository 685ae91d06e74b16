// The screen tests' fixture: the scripted PC-9801 machine with a small
// screen, the key bindings of the shipped definition file that the views
// use, a command processor that copies with cp, a private work directory,
// and documents made from fixture files the way retrieval makes them
// (heap records the core can release).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tabiro/core/page/document.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/viewer/viewer_fixture.h"
#include "tests/tabiro/fresh_browser.h"

class ViewerScreenTest : public ::testing::Test {
 public:
  static constexpr int kScreenRows = 8;

 protected:
  void SetUp() override;
  void TearDown() override;

  // A document of the kind; files are written into the scratch directory
  // (null or empty: no such file).
  Document* makeDoc(int16_t kind, const std::string& url, const std::string& body,
                    const std::string& rendering = "", const std::string& links = "",
                    const std::string& attributes = "");
  // Every screen row, trailing blanks trimmed.
  static std::vector<std::string> rows();
  static std::string row(int r);
  // A key with its key number by name, and its character code.
  static void key(const char* name, uint16_t ch = 0, uint8_t shift = 0);
  // An open screen of the core showing the document (owned by the screen).
  Screen* screenWith(Document* doc);
  // Hands the queued keys to the current view until the queue is empty.
  static void deliverQueued();

  FreshBrowser state;
  ViewerScratch dir;
  int files = 0;
  int machineRows = kScreenRows;  // set in a constructor for a taller screen
};

// Lines "line 01" to "line NN", LF ended.
std::string numberedLines(int count);
