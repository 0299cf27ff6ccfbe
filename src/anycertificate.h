// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <orvorecoverycertificate.h>
#include <orvotestcertificate.h>
#include <orvovaccinationcertificate.h>

#include <variant>

// The alternative index equals OrvoHealthCertificate::CertificateType.
using AnyCertificate = std::variant<OrvoVaccinationCertificate, OrvoTestCertificate, OrvoRecoveryCertificate>;
