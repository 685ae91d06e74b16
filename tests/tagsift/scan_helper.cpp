/*
 * Scans a private copy of the page into three memory buffers, then copies their bytes into the
 * result before the buffers are released.
 */
#include "tagsift/scan_helper.h"

#include <vector>

#include "common/output_buffer.h"
#include "tagsift/link_list.h"
#include "tagsift/tag_scanner.h"

ScanResult scanText(const std::string& html, const char* base) {
  std::vector<char> text(html.begin(), html.end());
  // The mark lies just past the length given to scanHtml, so an empty page still has one byte.
  text.push_back(char(kEndMark));
  std::string baseCopy = base ? base : "";
  BaseUrl parts;
  initBaseUrl(&parts);
  if (base) setBaseUrl(&parts, baseCopy.data());
  OutputBuffer page, links, fragments;
  outputOpen(&page, -1, 0);
  outputOpen(&links, -1, 0);
  outputOpen(&fragments, -1, 0);
  ScanResult r;
  r.marks = scanHtml(text.data(), html.size(), &parts, &page, &links, &fragments);
  // An explicit length keeps zero bytes; null data becomes an empty string.
  r.page.assign(page.data ? page.data : "", page.used);
  r.links.assign(links.data ? links.data : "", links.used);
  r.fragments.assign(fragments.data ? fragments.data : "", fragments.used);
  outputRelease(&page);
  outputRelease(&links);
  outputRelease(&fragments);
  return r;
}
