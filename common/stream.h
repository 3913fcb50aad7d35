// The two console streams that lines and reports go to.
#pragma once

enum class console_stream {
  out, // standard output
  err, // standard error
};
