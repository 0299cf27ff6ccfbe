#pragma once

class QQmlEngine;

namespace OrvoHealthCertificateQml {
/// Registers the Qt Quick module org.sanivo.healthcertificate 1.0.
void initialize(QQmlEngine *engine);
} // namespace OrvoHealthCertificateQml
