// Speed of page encryption: a 4096-byte page encrypted and decrypted in place for each of the
// eight choices, as the database file does it (a new cipher keyed from the password for every
// page). The Bulk runs key the cipher once and only encode the page, to show how much of a page's
// cost is the key set-up.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/foundations/OrvPageCipher.h"

namespace orv {
namespace {

constexpr int32_t kPageSize = 4096;
const AnsiString kPassword("Cedolini#2024");

std::vector<uint8_t> SamplePage() {
  std::vector<uint8_t> page(kPageSize);
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 31 + 7);
  return page;
}

// One page coded in place by EncryptBuffer or DecryptBuffer, with the algorithm of range(0).
template <auto CodePage>
void PageCode(benchmark::State& state) {
  const auto algorithm = static_cast<TOrvCryptoAlgorithm>(state.range(0));
  std::vector<uint8_t> page = SamplePage();
  for (auto _ : state) {
    if (!CodePage(algorithm, page.data(), kPageSize, kPassword)) state.SkipWithError("failed");
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPageSize);
  state.SetLabel(OrvCryptoAlgorithmNames[state.range(0)]);
}

void PageEncrypt(benchmark::State& state) { PageCode<EncryptBuffer>(state); }
void PageDecrypt(benchmark::State& state) { PageCode<DecryptBuffer>(state); }

void BulkEncode(benchmark::State& state) {
  const auto algorithm = static_cast<TOrvCryptoAlgorithm>(state.range(0));
  std::unique_ptr<TCipher> cipher = PageCipherClass(algorithm)->Create(kPassword);
  cipher->SetHashClass(PageHashClass(algorithm));
  cipher->InitKey(kPassword, cipher->Vector());
  std::vector<uint8_t> page = SamplePage();
  for (auto _ : state) {
    cipher->EncodeBuffer(page.data(), page.data(), kPageSize);
    cipher->Done();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPageSize);
  state.SetLabel(OrvCryptoAlgorithmNames[state.range(0)]);
}

BENCHMARK(PageEncrypt)->DenseRange(0, 7);
BENCHMARK(PageDecrypt)->DenseRange(0, 7);
BENCHMARK(BulkEncode)->DenseRange(0, 7);

}  // namespace
}  // namespace orv
