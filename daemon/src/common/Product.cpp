/*
 * Defines the constants declared in common/Product.h from two macros supplied by the build, and
 * compilation stops with an error if either macro is missing. The product id is joined at compile
 * time from adjacent string literals, so it is one constant text.
 */
#include "common/Product.h"

// Both come from the build (see this directory's CMakeLists.txt).
#ifndef TAMRIX_SORVANE_VERSION
#error "TAMRIX_SORVANE_VERSION is not defined"
#endif
#ifndef TAMRIX_SORVANE_VCSID
#error "TAMRIX_SORVANE_VCSID is not defined"
#endif

namespace tamrix {
namespace sorvane {
namespace common {

// A macro rather than a use of the constant below, because only literals can be joined by
// adjacency to form the product id.
#define TAMRIX_SORVANE_PRODUCT_NAME "Sorvane"

const char* const SORVANE_PRODUCT_NAME = TAMRIX_SORVANE_PRODUCT_NAME;
const char* const SORVANE_PROGRAM_NAME = "sorvane";
const char* const SORVANE_VERSION = TAMRIX_SORVANE_VERSION;
// With a version of "4.0.0" this yields "Sorvane 4.0.0": the name, one blank, then the version.
const char* const SORVANE_PRODUCT_ID = TAMRIX_SORVANE_PRODUCT_NAME " " TAMRIX_SORVANE_VERSION;
const char* const SORVANE_VCSID = TAMRIX_SORVANE_VCSID;
const char* const SORVANE_NOTICE = "Copyright (C) Tamrix. All rights reserved.";
const char* const SORVANE_ADVERT = "Sorvane: mail filtering at the gateway.";

} // namespace common
} // namespace sorvane
} // namespace tamrix
