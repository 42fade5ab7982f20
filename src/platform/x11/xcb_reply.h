#pragma once

// A reply (or error) of xcb, freed with its owner: xcb hands them out with malloc.

#include <cstdlib>
#include <memory>

struct XcbFree {
  void operator()(void* p) const { std::free(p); }
};

template <class T>
using XcbReply = std::unique_ptr<T, XcbFree>;
