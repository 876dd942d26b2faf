#include "framework/local_origin.h"
#include "framework/window.h"

namespace zv::fw {

std::string WindowAddress::resolved() const { return kind_ == Kind::App ? app_page_address(text_) : text_; }

}  // namespace zv::fw
