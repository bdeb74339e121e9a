// Whole parameter-file jobs, with the console text they write kept.
#include <string>

#include "app/batch/run_driver.h"
#include "console/console_io.h"
#include "context.h"
#include "guarded_call.h"

extern "C" {

// FTSD_OK says only that the job ran to its end; its own outcome is in exit_status, which stays 1
// if the job throws.
ftsd_status ftsd_run_job(ftsd_context* ctx, const char* folder, int* exit_status) {
  return capi::guarded(ctx, [&] {
    capi::require(exit_status != nullptr, "exit_status must not be null");
    *exit_status = 1;
    ctx->job_out.clear();
    ctx->job_err.clear();
    app::RunOptions options;
    options.directory = folder != nullptr ? folder : "";
    console::TranscriptIo io;
    const int status = app::run_job(options, io);
    // Swapping hands the texts over without a copy, so this step cannot run out of memory.
    ctx->job_out.swap(io.out);
    ctx->job_err.swap(io.err);
    *exit_status = status;
  });
}

// The size leaves out the closing NUL. The text belongs to ctx and lasts until its next job.
const char* ftsd_job_output(const ftsd_context* ctx, int stream, size_t* size) {
  const std::string* text = nullptr;
  if (ctx != nullptr && stream == 1) text = &ctx->job_out;
  if (ctx != nullptr && stream == 2) text = &ctx->job_err;
  if (size != nullptr) *size = text != nullptr ? text->size() : 0;
  return text != nullptr ? text->c_str() : "";
}

}  // extern "C"
