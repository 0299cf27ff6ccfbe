// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "logging.h"
#include "trust/builtintrust.h"
#include "trust/pki.h"
#include "trust/signature.h"
#include "trust/truststore.h"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <functional>
#include <vector>

using namespace OrvoTrustLists;

// The checks between files: the lists' own signatures against the anchors (those that ship, and the single
// certificates in use), an EU list and an issuer directory with their signature files. A file without an anchor
// for its kind is used where the caller or the installation put it, and in the user's folder once confirmed.
// Then what is used goes into the index, with one warning for each file that is not.
void TrustStore::resolve(QVector<TrustFile> &files, Origin origin)
{
    admitUnverified(files, origin);
    checkLists(files, origin);
}

void TrustStore::admitUnverified(QVector<TrustFile> &files, Origin origin)
{
    for (TrustFile &file : files) {
        if (file.info.state != Used) {
            continue;
        }
        switch (file.info.kind) {
        case Certificate:
        case CertificateList:
        case WhoDidList: // its proof needs a JSON-LD canonical form
        case ShcKeySet:
        case NzcpDid:
        case IssuerKey:
            file.info.state = origin == Origin::User && !m_confirmed.contains(file.info.contentHash)
                ? AwaitsConfirmation
                : UsedUnchecked;
            break;
        default:
            break;
        }
        if (file.info.kind == Certificate && file.info.used()) {
            m_anchors += file.certificates;
        }
    }
}

void TrustStore::checkLists(QVector<TrustFile> &files, Origin origin)
{
    auto unverified = [&](TrustFile &file) {
        if (origin == Origin::User && !m_confirmed.contains(file.info.contentHash)) {
            file.info.state = AwaitsConfirmation;
        } else {
            file.info.state = UsedUnchecked;
        }
    };
    // Decoded only as far as a check needs them: the shipped anchors come first and sign the shipped lists, while
    // decoding every certificate of the folders (hundreds ship) would cost a tenth of a second.
    struct Anchors
    {
        QVector<QByteArray> ders;
        std::vector<X509Pointer> decoded;
        bool any(const std::function<bool(EVP_PKEY *)> &verifies)
        {
            for (int i = 0; i < ders.size(); ++i) {
                if (size_t(i) == decoded.size()) {
                    decoded.emplace_back(Pki::parseDer(ders.at(i)));
                }
                EVP_PKEY *key = decoded[i] ? X509_get0_pubkey(decoded[i].get()) : nullptr;
                if (key && verifies(key)) {
                    return true;
                }
            }
            return false;
        }
    };

    // The EU lists: the signature file beside with the list's hash. Its kid is not the signer's certificate hash
    // (the Austrian one's is not), so every anchor's key is tried.
    Anchors euAnchors { BuiltInTrust::euListAnchors() + m_anchors, {} };
    for (TrustFile &list : files) {
        if (list.info.kind != EuTrustList || list.info.state != Used) {
            continue;
        }
        TrustFile *signature = nullptr;
        bool otherSignature = false;
        for (TrustFile &candidate : files) {
            if (candidate.info.kind != EuTrustListSignature || candidate.folder != list.folder) {
                continue;
            }
            if (candidate.info.state == Used && candidate.signedHash == list.sha256) {
                signature = &candidate;
                break;
            }
            otherSignature = true;
        }
        if (!signature) {
            list.info.state = otherSignature ? SignatureMismatch : WaitsForSignature;
            continue;
        }
        signature->paired = true;
        list.info.signatureFile = signature->info.path;
        signature->info.signedList = list.info.path;
        list.info.date = signature->info.date.isValid() ? signature->info.date : list.info.date;
        // An expired signature does not stop the list (the last ones published have expired).
        list.info.signatureExpiry = signature->info.signatureExpiry;
        const QByteArray data = CoseSign1::signedBytes(signature->protectedBytes, signature->payload);
        const bool verified = signature->algorithm == QLatin1String("-7")
            && euAnchors.any([&](EVP_PKEY *key) { return Ecdsa::verifyES256(key, data, signature->signature); });
        list.info.state = verified ? Used : SignatureInvalid;
        signature->info.state = list.info.state;
    }

    // The issuer directories: a signature file beside that verifies the directory's bytes.
    Anchors vciAnchors { BuiltInTrust::vciDirectoryAnchors() + m_anchors, {} };
    for (TrustFile &directory : files) {
        if (directory.info.kind != VciDirectory || directory.info.state != Used) {
            continue;
        }
        bool signatureBeside = false;
        TrustFile *signature = nullptr;
        for (TrustFile &candidate : files) {
            if (candidate.info.kind != VciDirectorySignature || candidate.folder != directory.folder
                || candidate.info.state != Used) {
                continue;
            }
            signatureBeside = true;
            if (vciAnchors.any([&](EVP_PKEY *key) {
                    return EVP_PKEY_base_id(key) == EVP_PKEY_EC
                        && ListSignature::verifyDigest(key, EVP_sha512(), false, directory.content,
                                                       candidate.signature);
                })) {
                signature = &candidate;
                break;
            }
        }
        directory.content.clear();
        if (!signature) {
            directory.info.state = signatureBeside ? SignatureInvalid : WaitsForSignature;
            continue;
        }
        signature->paired = true;
        directory.info.signatureFile = signature->info.path;
        signature->info.signedList = directory.info.path;
        directory.info.state = Used;
    }

    for (TrustFile &file : files) {
        if ((file.info.kind == EuTrustListSignature || file.info.kind == VciDirectorySignature)
            && file.info.state == Used && !file.paired) {
            file.info.state = SignsNoList;
        }
        // The German list's signature line has no key id: any anchor present may have made it.
        if (file.info.kind == GermanDscList && file.info.state == Used) {
            if (m_anchors.isEmpty()) {
                unverified(file);
                continue;
            }
            bool verified = false;
            for (const QByteArray &der : qAsConst(m_anchors)) {
                const X509Pointer cert(Pki::parseDer(der));
                // A certificate parses even where its key does not decode.
                EVP_PKEY *key = cert ? X509_get0_pubkey(cert.get()) : nullptr;
                verified = key && EVP_PKEY_base_id(key) == EVP_PKEY_EC
                    && ListSignature::verifyDigest(key, EVP_sha256(), false, file.signedData, file.signature);
                if (verified) {
                    break;
                }
            }
            file.info.state = verified ? Used : SignatureInvalid;
        }
        // The Swedish list: signed by the first certificate of its x5c, which must chain to an anchor.
        if (file.info.kind == SwedishDscList && file.info.state == Used) {
            std::vector<X509Pointer> chain;
            for (const QByteArray &der : qAsConst(file.chain)) {
                if (X509 *cert = Pki::parseDer(der)) {
                    chain.emplace_back(cert);
                }
            }
            const bool signatureVerifies = !chain.empty()
                && ListSignature::verifyJws(X509_get0_pubkey(chain.front().get()), file.algorithm, file.signedData,
                                            file.signature);
            if (!chain.empty() && !signatureVerifies) {
                file.info.state = SignatureInvalid;
                continue;
            }
            if (m_anchors.isEmpty()) {
                unverified(file);
                continue;
            }
            if (chain.empty()) {
                file.info.state = SignatureInvalid;
                continue;
            }
            X509_STORE *store = X509_STORE_new();
            for (const QByteArray &der : qAsConst(m_anchors)) {
                const X509Pointer anchor(Pki::parseDer(der));
                if (anchor) {
                    X509_STORE_add_cert(store, anchor.get());
                }
            }
            STACK_OF(X509) *untrusted = sk_X509_new_null();
            for (size_t i = 1; i < chain.size(); ++i) {
                sk_X509_push(untrusted, chain.at(i).get());
            }
            X509_STORE_CTX *ctx = X509_STORE_CTX_new();
            bool ok = ctx && X509_STORE_CTX_init(ctx, store, chain.front().get(), untrusted) == 1;
            if (ok) {
                // Published lists outlive their signing certificates; the chain is what counts.
                X509_STORE_CTX_set_flags(ctx, X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_NO_CHECK_TIME);
                ok = X509_verify_cert(ctx) == 1;
            }
            X509_STORE_CTX_free(ctx);
            sk_X509_free(untrusted);
            X509_STORE_free(store);
            file.info.state = ok ? Used : SignatureInvalid;
        }
    }

    for (TrustFile &file : files) {
        file.info.signers = file.signers.size() + file.keys.size();
        if (file.info.used()) {
            const bool chosen = file.info.state == UsedUnchecked && origin != Origin::Installed;
            for (auto &signer : file.signers) {
                signer.second.chosen = chosen;
                signer.second.source = file.info.path;
            }
            for (KeyEntry &key : file.keys) {
                key.chosen = chosen;
                key.source = file.info.path;
            }
            commit(file);
        } else if (!file.info.path.isEmpty()) {
            qCWarning(lcHealthCertificate).noquote()
                << "Trust file" << file.info.path << "not used:" << stateName(file.info.state);
        }
    }
}
