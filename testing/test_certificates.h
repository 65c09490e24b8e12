// A certificate authority of a test's own, made when the object is (an EC P-256 key, valid for a
// day), and a server certificate it signed for 127.0.0.1 and localhost, so that a test serves
// HTTPS that a client trusts only when told this authority's file. Two objects are two
// authorities that trust nothing of each other.
#pragma once

#include <filesystem>
#include <string>

class TestCertificates {
 public:
  // Writes the authority's certificate, PEM, into folder as ca.pem.
  explicit TestCertificates(const std::filesystem::path& folder);
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  bool Made() const { return made_; }
  std::string CaFile() const { return caFile_.string(); }
  // The server's certificate and key, PEM files beside the authority's.
  std::string ServerCertificateFile() const { return certificateFile_.string(); }
  std::string ServerKeyFile() const { return keyFile_.string(); }

 private:
  bool made_ = false;
  std::filesystem::path caFile_;
  std::filesystem::path certificateFile_;
  std::filesystem::path keyFile_;
};
