#pragma once
// A certificate authority of the test's own and a server certificate it signed
// for the name "localhost" only, made with the openssl command in dir:
// dir/ca.pem, dir/server.pem, dir/server.key.

#include <string>

namespace testing_support {

// False when openssl could not make them.
bool MakeTestCertificates(const std::string& dir);

}  // namespace testing_support
