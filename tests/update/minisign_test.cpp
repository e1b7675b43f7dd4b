/*
 * Tests the minisign key and signature parsers against real output of the signing helpers, and
 * against hand-made malformed text. The fixture test makes a key pair in the temporary root and
 * reads the public key three ways, checking that they agree. It then signs a file and verifies it
 * with the parsed key. The plain test feeds the parse and decode functions inputs that each must
 * be refused.
 */
#include "update/minisign.hpp"

#include <gtest/gtest.h>

#include "support/release_signing.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel::update {
namespace {

using testing::TempDataDir;

// A named subclass, so these tests report under Minisign and still get TempDataDir's folder for
// each test.
class Minisign : public TempDataDir {};

TEST_F(Minisign, KeysAndSignaturesAreReadInTheToolsForms) {
    ASSERT_TRUE(testing::make_minisign_key(root(), "k"));
    const std::string pub = read_file(root() / "k.pub");
    const auto from_file = parse_public_key(pub);
    ASSERT_TRUE(from_file) << from_file.error().display();
    // Keeps only what follows the first newline, which is the key line without its comment line.
    const auto key_line_only = parse_public_key(pub.substr(pub.find('\n') + 1));
    ASSERT_TRUE(key_line_only);
    const auto from_build_setting =
        decode_updater_public_key(testing::updater_public_key(root(), "k"));
    ASSERT_TRUE(from_build_setting);
    // The build-setting form must decode to the same key bytes as the .pub file.
    EXPECT_EQ(from_file->key, from_build_setting->key);
    EXPECT_EQ(from_file->key_id, key_line_only->key_id);

    write_file(root() / "f", "payload");
    ASSERT_TRUE(testing::minisign_file(root() / "f", root(), "k", "vantrel 3.7.0"));
    const auto signature = parse_signature(read_file(root() / "f.minisig"));
    ASSERT_TRUE(signature) << signature.error().display();
    // The helper's signatures are expected to be of the prehashed kind.
    EXPECT_TRUE(signature->prehashed);
    EXPECT_EQ(signature->trusted_comment, "vantrel 3.7.0");
    const auto verified = verify_file(*from_file, *signature, root() / "f");
    ASSERT_TRUE(verified) << verified.error().display();
    // On success, verify_file gives back the trusted comment.
    EXPECT_EQ(*verified, "vantrel 3.7.0");
}

TEST(MinisignText, MalformedKeysAndSignaturesAreRefused) {
    // Empty text, a comment with no key line, three bare lines, non-base64 text, and a key line of
    // only four characters.
    for (const char* bad : {"", "untrusted comment: x", "a\nb\nc",
                            "untrusted comment: x\nnot base64!", "untrusted comment: x\nRWQ="}) {
        EXPECT_FALSE(parse_public_key(bad)) << bad;
    }
    EXPECT_FALSE(decode_updater_public_key("%%%"));
    const std::string sig_line =
        "RURImewZNOLUZxONzD7p2WSzkZJKLWFXvcLdqQOHxRB0X29X5k7R9djvHSr8FIJyk9jDD8BoE6iCHqcVXVfAFO8k"
        "r/BczQVLNwI=";
    const std::string global =
        "8oqY+OOLmcsyiz6Bb4aCsfee/edsABk1+Vou8f0Ro/ou24eG1MMv+5Hf2KukxMOocn2pWagopImkZ6QXeAd4BQ==";
    const std::string good =
        "untrusted comment: s\n" + sig_line + "\ntrusted comment: vantrel 3.7.0\n" + global + "\n";
    // The well-formed text has four lines: the untrusted comment, the signature, the "trusted
    // comment:" line and the global signature.
    ASSERT_TRUE(parse_signature(good));
    // Each bad case differs from good in one way: empty text, a cut after the signature line, a
    // missing trusted-comment prefix, a shortened signature line, a short global signature, or an
    // extra trailing line.
    for (const std::string& bad :
         {std::string(), std::string("untrusted comment: s\n") + sig_line,
          "untrusted comment: s\n" + sig_line + "\nvantrel 3.7.0\n" + global,
          "untrusted comment: s\nRURImewZ\ntrusted comment: x\n" + global,
          "untrusted comment: s\n" + sig_line + "\ntrusted comment: x\nshort",
          "untrusted comment: s\n" + sig_line + "\ntrusted comment: x\n" + global + "\nextra"}) {
        EXPECT_FALSE(parse_signature(bad)) << bad;
    }
}

}  // namespace
}  // namespace vantrel::update
