// The key pin of a certificate, against the one the openssl program gives:
//   openssl x509 -pubkey -noout | openssl pkey -pubin -outform der |
//   openssl dgst -sha256 -binary | base64
#include "companions/netgrab/certificate.h"

#include <gtest/gtest.h>

namespace {

const char kCertificate[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBfDCCASGgAwIBAgIUeaugpe/SgfUmpFxNL7zuft/oesUwCgYIKoZIzj0EAwIw\n"
    "EzERMA8GA1UEAwwIcGluLnRlc3QwHhcNMjYxMjIwMTI1NDA3WhcNMzYxMjE3MTI1\n"
    "NDA3WjATMREwDwYDVQQDDAhwaW4udGVzdDBZMBMGByqGSM49AgEGCCqGSM49AwEH\n"
    "A0IABKuQ74kCM2pR3cC1oIhNoEmzodIqrndwG8DKggIS1+W1IlgZHY44SvAPvHEB\n"
    "qYfcTcvB6g5Qsffv1gXyDUI122ujUzBRMB0GA1UdDgQWBBSiZgJtFk1BFfAkNJds\n"
    "dNrOIGv8vTAfBgNVHSMEGDAWgBSiZgJtFk1BFfAkNJdsdNrOIGv8vTAPBgNVHRMB\n"
    "Af8EBTADAQH/MAoGCCqGSM49BAMCA0kAMEYCIQDXpaTKD4wi1rYhfTLnFEKLaJkD\n"
    "y3B4PU+hfBge99rezwIhAOteCnOtiGzSiXMXudFNwi5MYDb6b4psY21d6KfNsX5z\n"
    "-----END CERTIFICATE-----\n";

TEST(PinOfPem, HashesThePublicKeyInfo) {
  char pin[kPinSize] = "";
  ASSERT_EQ(pinOfPem(kCertificate, pin, sizeof pin), 0);
  EXPECT_STREQ(pin, "sha256//AjH6JoLS0o3aoxEkFDownKlos7v3GgD/d8xoft0bpFE=");
}

TEST(PinOfPem, RefusesTextWithoutACertificateAndASmallBuffer) {
  char pin[kPinSize] = "";
  EXPECT_EQ(pinOfPem("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n", pin,
                     sizeof pin),
            -1);
  EXPECT_EQ(pinOfPem("", pin, sizeof pin), -1);
  EXPECT_EQ(pinOfPem(kCertificate, pin, 40), -1);
}

}  // namespace
