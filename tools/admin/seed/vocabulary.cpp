/*
 * Generates fake Brazilian personal and contact data for seeding a clinic: names, cities, streets,
 * professions, CPF/CNPJ/RG numbers, phones, CEPs and e-mail addresses. The fixed lists are
 * function-local statics built on first use and returned by reference. personName maps an index
 * deterministically to a name so that nearby indices spread over the whole name space. Every other
 * generator draws from the caller's Random, so the output depends on that generator's state and on
 * the order of calls.
 */
#include "vocabulary.h"

#include <QRegularExpression>

namespace quelvara::seed {

namespace {

const QList<QString> &femaleNames()
{
    static const QList<QString> names{
        "Maria",   "Ana",     "Juliana",  "Fernanda", "Patrícia", "Aline",     "Camila",  "Amanda",    "Bruna",    "Jéssica",
        "Letícia", "Júlia",   "Luciana",  "Vanessa",  "Mariana",  "Gabriela",  "Beatriz", "Larissa",   "Carolina", "Débora",
        "Renata",  "Adriana", "Cláudia",  "Simone",   "Sandra",   "Daniela",   "Tatiane", "Priscila",  "Raquel",   "Isabela",
        "Natália", "Eduarda", "Luana",    "Sofia",    "Helena",   "Alice",     "Laura",   "Valentina", "Heloísa",  "Lorena",
        "Lívia",   "Cecília", "Rafaela",  "Vitória",  "Yasmin",   "Francisca", "Antônia", "Rosângela", "Tereza",   "Márcia",
        "Sônia",   "Regina",  "Cristina", "Elaine",   "Kelly",    "Michele",   "Roberta", "Sabrina",   "Tainá",    "Giovana",
    };
    return names;
}

const QList<QString> &maleNames()
{
    static const QList<QString> names{
        "José",     "João",    "Antônio", "Francisco", "Carlos",    "Paulo",     "Pedro",   "Lucas",     "Luiz",     "Marcos",
        "Luís",     "Gabriel", "Rafael",  "Daniel",    "Marcelo",   "Bruno",     "Eduardo", "Felipe",    "Raimundo", "Rodrigo",
        "Manoel",   "Mateus",  "André",   "Fernando",  "Fábio",     "Leonardo",  "Gustavo", "Guilherme", "Leandro",  "Tiago",
        "Anderson", "Ricardo", "Márcio",  "Jorge",     "Sebastião", "Alexandre", "Roberto", "Edson",     "Diego",    "Vitor",
        "Sérgio",   "Cláudio", "Matheus", "Thiago",    "Geraldo",   "Adriano",   "Luciano", "Júlio",     "Renato",   "Alex",
        "Vinícius", "Rogério", "Samuel",  "Ronaldo",   "Miguel",    "Arthur",    "Heitor",  "Bernardo",  "Davi",     "Otávio",
    };
    return names;
}

const QList<QString> &surnames()
{
    static const QList<QString> names{
        "Silva",   "Santos",   "Oliveira",   "Souza",    "Rodrigues",  "Ferreira",  "Alves",       "Pereira",   "Lima",
        "Gomes",   "Costa",    "Ribeiro",    "Martins",  "Carvalho",   "Almeida",   "Lopes",       "Soares",    "Fernandes",
        "Vieira",  "Barbosa",  "Rocha",      "Dias",     "Nascimento", "Andrade",   "Moreira",     "Nunes",     "Marques",
        "Machado", "Mendes",   "Freitas",    "Cardoso",  "Ramos",      "Gonçalves", "Santana",     "Teixeira",  "Araújo",
        "Pinto",   "Correia",  "Cavalcanti", "Monteiro", "Moura",      "Campos",    "Batista",     "Castro",    "Rezende",
        "Brandão", "Farias",   "Cunha",      "Pires",    "Medeiros",   "Tavares",   "Borges",      "Miranda",   "Azevedo",
        "Fonseca", "Siqueira", "Queiroz",    "Reis",     "Xavier",     "Bezerra",   "Macedo",      "Guimarães", "Sampaio",
        "Coelho",  "Barros",   "Duarte",     "Peixoto",  "Figueiredo", "Aguiar",    "Vasconcelos", "Prado",     "Leite",
        "Matos",   "Fagundes", "Toledo",     "Amaral",   "Bastos",     "Damasceno", "Falcão",      "Quintana",
    };
    return names;
}

// Mixed-radix digits of a name: given (120) × second given name or none (89) × surname (80) × surname (80).
constexpr qint64 GivenRadix = 120;
constexpr qint64 SecondRadix = 89; // 0..29: none, 30..88: one of the other 59 names of the same sex
constexpr qint64 SurnameRadix = 80;
constexpr qint64 NameSpace = GivenRadix * SecondRadix * SurnameRadix * SurnameRadix;
// NameSpace is 2^10·3·5^3·89. This step is odd, does not end in 0 or 5, and leaves remainders by 3
// and 89, so multiplying by it permutes 0 .. NameSpace - 1.
constexpr qint64 NameStep = 48'271'957; // prime, does not divide NameSpace: index -> name is one-to-one

} // namespace

// Scrambles index + salt into j, then peels j into mixed-radix digits from the last surname up to
// the given name. Distinct indices map to distinct digit sets as long as index + salt % 1'000'003
// stays within NameSpace.
PersonName personName(qint64 index, std::uint64_t salt)
{
    // The product can exceed 64 bits, since j reaches about 6.8e7 and the step about 4.8e7, so the
    // multiplication is done in 128 bits before the modulo.
    qint64 j = qint64((unsigned __int128)(index + qint64(salt % 1'000'003)) * NameStep % NameSpace);
    const qint64 surname2 = j % SurnameRadix;
    j /= SurnameRadix;
    const qint64 surname1 = j % SurnameRadix;
    j /= SurnameRadix;
    const qint64 second = j % SecondRadix;
    j /= SecondRadix;
    const qint64 given = j;
    PersonName name;
    // The given digit runs from 0 to 119: the first 60 slots are female and the rest male, so each
    // sex covers half the space.
    name.female = given < 60;
    const QList<QString> &list = name.female ? femaleNames() : maleNames();
    name.given = list[given % 60];
    name.surname = surnames()[surname2];
    name.full = name.given;
    if (second >= 30) {
        // The offset of 1 to 59 past the given slot, taken modulo 60, never lands back on the
        // given name itself.
        name.full += u' ' + list[(given % 60 + 1 + (second - 30)) % 60];
    }
    name.full += u' ' + surnames()[surname1];
    // name.surname is always the last word of full. When both surname digits match, the surname is
    // written once, as with index 0 and salt 0, which gives "Maria Silva".
    if (surname1 != surname2)
        name.full += u' ' + name.surname;
    return name;
}

QString randomName(Random &random, bool female)
{
    // Unlike personName, this has no second given name, and both surnames may come out the same.
    return random.pick(female ? femaleNames() : maleNames()) + u' ' + random.pick(surnames()) + u' ' + random.pick(surnames());
}

const QList<City> &cities()
{
    static const QList<City> list{
        {"Campinas", "SP", 19, 13000, 13139},       {"São Paulo", "SP", 11, 1000, 5999},
        {"Valinhos", "SP", 19, 13270, 13279},       {"Sumaré", "SP", 19, 13170, 13182},
        {"Hortolândia", "SP", 19, 13183, 13189},    {"Jundiaí", "SP", 11, 13200, 13219},
        {"Ribeirão Preto", "SP", 16, 14000, 14114}, {"Santos", "SP", 13, 11000, 11099},
        {"Rio de Janeiro", "RJ", 21, 20000, 23799}, {"Niterói", "RJ", 21, 24000, 24399},
        {"Belo Horizonte", "MG", 31, 30000, 31999}, {"Uberlândia", "MG", 34, 38400, 38415},
        {"Curitiba", "PR", 41, 80000, 82999},       {"Londrina", "PR", 43, 86000, 86099},
        {"Porto Alegre", "RS", 51, 90000, 91999},   {"Florianópolis", "SC", 48, 88000, 88099},
        {"Joinville", "SC", 47, 89200, 89239},      {"Salvador", "BA", 71, 40000, 42599},
        {"Recife", "PE", 81, 50000, 52999},         {"Fortaleza", "CE", 85, 60000, 61599},
        {"Belém", "PA", 91, 66000, 66999},          {"Manaus", "AM", 92, 69000, 69099},
        {"Goiânia", "GO", 62, 74000, 74899},        {"Brasília", "DF", 61, 70000, 72799},
        {"Campo Grande", "MS", 67, 79000, 79129},   {"Natal", "RN", 84, 59000, 59139},
        {"João Pessoa", "PB", 83, 58000, 58099},    {"Vitória", "ES", 27, 29000, 29099},
    };
    return list;
}

const City &clinicCity()
{
    // The clinic's own city is whichever entry is first in the list, so reordering the list moves
    // the clinic.
    return cities().first();
}

const QList<QString> &streets()
{
    static const QList<QString> list{
        "Rua das Flores",
        "Avenida Brasil",
        "Rua Sete de Setembro",
        "Rua XV de Novembro",
        "Avenida Getúlio Vargas",
        "Rua Tiradentes",
        "Rua Dom Pedro II",
        "Rua Marechal Deodoro",
        "Avenida Presidente Vargas",
        "Rua Santos Dumont",
        "Rua Rui Barbosa",
        "Rua Barão do Rio Branco",
        "Rua José Bonifácio",
        "Avenida Independência",
        "Rua Duque de Caxias",
        "Rua Castro Alves",
        "Rua Machado de Assis",
        "Rua Carlos Gomes",
        "Rua Floriano Peixoto",
        "Avenida São Paulo",
        "Rua Paraná",
        "Rua Bahia",
        "Rua Minas Gerais",
        "Rua Pernambuco",
        "Rua Amazonas",
        "Rua Goiás",
        "Rua das Acácias",
        "Rua dos Ipês",
        "Rua das Palmeiras",
        "Rua São Bento",
        "Rua Quintino Bocaiúva",
        "Avenida Afonso Pena",
        "Rua Benjamin Constant",
        "Rua Visconde de Mauá",
        "Rua Padre Anchieta",
        "Rua Coronel Quirino",
        "Rua da Conceição",
        "Avenida Norte-Sul",
        "Rua Oswaldo Cruz",
        "Rua Vital Brasil",
    };
    return list;
}

const QList<QString> &districts()
{
    static const QList<QString> list{
        "Centro",          "Jardim América",   "Vila Nova",         "Jardim das Flores", "Parque Industrial",
        "Vila Industrial", "Jardim Primavera", "Bela Vista",        "Boa Vista",         "Santa Cruz",
        "São José",        "Santo Antônio",    "Jardim Europa",     "Vila São João",     "Cidade Nova",
        "Nova Esperança",  "Jardim Botânico",  "Alto da Boa Vista", "Jardim Santa Rita", "Vila Operária",
        "Taquaral",        "Cambuí",           "Jardim Chapadão",   "Vila Itapura",
    };
    return list;
}

const QList<QString> &professions()
{
    static const QList<QString> list{
        "Estudante",   "Professora",     "Professor",    "Engenheiro",
        "Advogada",    "Advogado",       "Comerciante",  "Motorista",
        "Enfermeira",  "Vendedor",       "Vendedora",    "Aposentado",
        "Aposentada",  "Do lar",         "Autônomo",     "Analista de sistemas",
        "Contador",    "Administradora", "Cabeleireira", "Pedreiro",
        "Eletricista", "Bancário",       "Médica",       "Servidor público",
    };
    return list;
}

const QList<QString> &maritalStatuses()
{
    static const QList<QString> list{"Solteiro(a)", "Casado(a)", "Divorciado(a)", "Viúvo(a)", "União estável"};
    return list;
}

namespace {
QString digits(Random &random, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(u'0' + int(random.below(10)));
    return s;
}

// The weights run from base.size() + 1 down to 2. Example: "111444777" sums to 162, and 162 % 11 =
// 8 gives check digit 3. Appending it, "1114447773" sums to 216, and 216 % 11 = 7 gives 4, so the
// result is 111.444.777-34.
int cpfDigit(const QString &base)
{
    int sum = 0;
    const int weight = base.size() + 1;
    for (int i = 0; i < base.size(); ++i)
        sum += base[i].digitValue() * (weight - i);
    const int rest = sum % 11;
    // A remainder of 0 or 1 maps to digit 0, so the result is always a single digit.
    return rest < 2 ? 0 : 11 - rest;
}

int cnpjDigit(const QString &base)
{
    // The table has 13 weights, and the offset aligns its tail with the base. A 12-digit base
    // starts at weight 5 and a 13-digit base at 6, so a base longer than 13 would index before the
    // table.
    static const int weights[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const int offset = 13 - base.size();
    int sum = 0;
    for (int i = 0; i < base.size(); ++i)
        sum += base[i].digitValue() * weights[offset + i];
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}
} // namespace

QString cpf(Random &random)
{
    QString base;
    // A base made of one repeated digit, such as 000000000, is redrawn. isValidCpf refuses numbers
    // made of a single repeated digit, so they cannot come out of here.
    do
        base = digits(random, 9);
    while (base.count(base[0]) == 9);
    base += QString::number(cpfDigit(base));
    base += QString::number(cpfDigit(base));
    return base.left(3) + u'.' + base.mid(3, 3) + u'.' + base.mid(6, 3) + u'-' + base.mid(9, 2);
}

bool isValidCpf(const QString &text)
{
    static const QRegularExpression mask(QStringLiteral("^\\d{3}\\.\\d{3}\\.\\d{3}-\\d{2}$"));
    // Only the masked form ddd.ddd.ddd-dd is accepted; bare digits fail here.
    if (!mask.match(text).hasMatch())
        return false;
    QString plain = text;
    plain.remove(u'.').remove(u'-');
    return plain.count(plain[0]) != 11 && cpfDigit(plain.left(9)) == plain[9].digitValue() &&
           cpfDigit(plain.left(10)) == plain[10].digitValue();
}

QString cnpj(Random &random)
{
    // The 8 random digits are followed by the fixed "0001", so every generated CNPJ has the same
    // four digits before its check digits.
    QString base = digits(random, 8) + QStringLiteral("0001");
    base += QString::number(cnpjDigit(base));
    base += QString::number(cnpjDigit(base));
    return base.left(2) + u'.' + base.mid(2, 3) + u'.' + base.mid(5, 3) + u'/' + base.mid(8, 4) + u'-' + base.mid(12, 2);
}

QString rg(Random &random)
{
    // Nine random digits with no check digit, masked as dd.ddd.ddd-d.
    const QString d = digits(random, 9);
    return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'-' + d.mid(8, 1);
}

QString landline(Random &random, int ddd)
{
    // Gives (ddd) followed by an eight-digit number whose first digit comes from random.between(2,
    // 5).
    return QStringLiteral("(%1)%2%3-%4").arg(ddd).arg(random.between(2, 5)).arg(digits(random, 3), digits(random, 4));
}

QString mobile(Random &random, int ddd)
{
    // Mobile numbers carry nine digits: a leading 9, a digit from random.between(6, 9), then 3 and
    // 4 random digits.
    return QStringLiteral("(%1)9%2%3-%4").arg(ddd).arg(random.between(6, 9)).arg(digits(random, 3), digits(random, 4));
}

QString cep(Random &random, const City &city, bool masked)
{
    // The prefix is zero-padded to five digits, so São Paulo's lower bound of 1000 becomes
    // "01000".
    const QString first = QStringLiteral("%1").arg(random.between(city.cepFirst, city.cepLast), 5, 10, QLatin1Char('0'));
    // The suffix is a multiple of ten, zero-padded to three digits, for example 7 × 10 becomes
    // "070".
    const QString last = QStringLiteral("%1").arg(random.between(0, 99) * 10, 3, 10, QLatin1Char('0'));
    return masked ? QString(first + u'-' + last) : QString(first + last);
}

QString ascii(const QString &text)
{
    QString out;
    // NFD splits an accented letter into its base letter and a combining mark, which sits above
    // 127 and is dropped. Spaces and punctuation are dropped too, so "Cláudia" becomes "claudia".
    for (QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.unicode() < 128 && c.isLetterOrNumber())
            out += c.toLower();
    return out;
}

QString email(Random &random, const QString &given, const QString &surname)
{
    static const QList<QString> domains{"gmail.com", "hotmail.com", "yahoo.com.br", "outlook.com", "uol.com.br", "terra.com.br"};
    QString local = ascii(given) + u'.' + ascii(surname);
    // Six addresses in ten on average get a number from 1 to 99 after the surname, which makes
    // repeats of the same name pair less likely to share an address.
    if (random.chance(0.6))
        local += QString::number(random.between(1, 99));
    return local + u'@' + random.pick(domains);
}

} // namespace quelvara::seed
