#pragma once

#include "base/files/file_system_error.h"
#include "base/text/json_decoding.h"

#include <gtest/gtest.h>

#include <utility>

// The error of type `Error` that `operation` throws. When it throws nothing, the test fails and
// `otherwise` stands in, so the caller's expectations can still run.
template <class Error, class Operation>
Error thrownError(Operation&& operation, Error otherwise) {
  try {
    std::forward<Operation>(operation)();
  } catch (const Error& error) {
    return error;
  }
  ADD_FAILURE() << "nothing was thrown";
  return otherwise;
}

template <class Operation>
FileSystemError::Code failureOf(Operation&& operation) {
  return thrownError(std::forward<Operation>(operation),
                     FileSystemError(FileSystemError::ioError, QString()))
      .code;
}

template <class Operation>
JsonDecodeError decodeError(Operation&& operation) {
  return thrownError(std::forward<Operation>(operation), JsonDecodeError(QString()));
}
