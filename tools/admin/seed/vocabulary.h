#pragma once
// Brazilian names, places, documents and phone numbers for generated clinics.
#include "random.h"

#include <QList>
#include <QString>

namespace quelvara::seed {

struct City {
    QString name;
    QString uf;
    int ddd;
    int cepFirst; // first five digits of the city's postal codes, lowest and highest
    int cepLast;
};

struct PersonName {
    QString full;
    QString given;   // first given name
    QString surname; // last surname
    bool female = false;
};

// The index-th name of a sequence of distinct names (distinct for the first tens of millions of
// indexes); `salt` gives another sequence (staff, suppliers' contacts).
PersonName personName(qint64 index, std::uint64_t salt);
// Any plausible name of the given sex, not necessarily distinct.
QString randomName(Random &random, bool female);

const QList<City> &cities();
const City &clinicCity(); // the city of generated clinics (the first of cities())
const QList<QString> &streets();
const QList<QString> &districts();
const QList<QString> &professions();
const QList<QString> &maritalStatuses();

// "123.456.789-09" with valid check digits.
QString cpf(Random &random);
// "12.345.678/0001-95" with valid check digits.
QString cnpj(Random &random);
// "12.345.678-9"
QString rg(Random &random);
// "(19)3234-5678"
QString landline(Random &random, int ddd);
// "(19)98765-4321"
QString mobile(Random &random, int ddd);
// Five digits and three: "13025-310" (masked) or "13025310".
QString cep(Random &random, const City &city, bool masked);
// Lower-case letters and digits of text without accents: "João" gives "joao".
QString ascii(const QString &text);
// lower-case ASCII e-mail address built from a name.
QString email(Random &random, const QString &given, const QString &surname);
// True when text is a CPF in the mask 999.999.999-99 with valid check digits.
bool isValidCpf(const QString &text);

} // namespace quelvara::seed
