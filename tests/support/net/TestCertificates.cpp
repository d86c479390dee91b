/*
 * Chains openssl commands in one shell script: a self-signed CA first, then a server request which
 * that CA signs.
 */
#include "tests/support/net/TestCertificates.h"

#include <cstdlib>

namespace testing_support {

bool MakeTestCertificates(const std::string& dir) {
  // The steps are joined by &&, so the first failure skips the rest and gives a nonzero status;
  // dir must already exist.
  std::string script =
      "cd '" + dir + "' && " +
      "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=TestCA "
      ">/dev/null 2>&1 && "
      "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=localhost "
      ">/dev/null 2>&1 && "
      "printf 'subjectAltName=DNS:localhost\\n' > san.ext && "
      "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
      "-extfile san.ext >/dev/null 2>&1";
  return std::system(script.c_str()) == 0;
}

}  // namespace testing_support
