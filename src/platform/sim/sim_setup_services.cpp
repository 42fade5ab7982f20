/*
 * Simulates the device-setup API over an in-memory device table. A device info set is a list of
 * device instance ids from devices_, and failures set lastError_ and return false or 0.
 * createDeviceInfo adds an absent device; registerDevice makes it present with a failed-install
 * problem; destroyDeviceInfoList drops it if it was never registered. updateDriver, also reachable
 * through the function from findUpdateDriverEntry, reads the INF from disk. It checks that the
 * INF's models name the hardware id and that its source files sit beside it. installDriver then
 * writes class and video keys into SimRegistry and sets up the mirror adapter in SimDisplays.
 * enter records a call and lets a test force it to fail.
 */
#include "platform/sim/sim_setup_services.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "common/utf16_length.h"

namespace {

constexpr std::uint32_t kProblemFailedInstall = 28;
constexpr std::uint32_t kStatusHasProblem = 0x00000400;
constexpr std::uint32_t kErrorInvalidClass = 0xE0000209;
constexpr std::uint32_t kErrorInvalidHandle = 6;
constexpr std::uint32_t kErrorModNotFound = 126;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// All-whitespace input returns empty before any position arithmetic.
std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Returns nullopt only when the file cannot be opened, so an empty file gives an empty string.
std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The value of the first "key = value" line of the file.
std::string infValue(const std::string& inf, const std::string& key) {
  for (const std::string& line : lines(inf)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos && lower(trim(line.substr(0, eq))) == lower(key)) {
      return trim(line.substr(eq + 1));
    }
  }
  return {};
}

// Succeeds only when all 11 fields convert. "{12345678-9ABC-DEF0-1234-56789ABCDEF0}" gives data1
// 0x12345678, data2 0x9ABC, data3 0xDEF0 and data4 12 34 56 78 9A BC DE F0.
std::optional<Guid> parseGuid(const std::string& text) {
  Guid g;
  unsigned d4[8] = {};
  unsigned d2 = 0;
  unsigned d3 = 0;
  if (std::sscanf(text.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &g.data1, &d2, &d3,
                  &d4[0], &d4[1], &d4[2], &d4[3], &d4[4], &d4[5], &d4[6], &d4[7]) != 11) {
    return std::nullopt;
  }
  g.data2 = static_cast<std::uint16_t>(d2);
  g.data3 = static_cast<std::uint16_t>(d3);
  for (int i = 0; i < 8; ++i) g.data4[i] = static_cast<std::uint8_t>(d4[i]);
  return g;
}

// The number that ends the file's last "MirrorDriver" line, if any.
std::optional<std::uint32_t> mirrorSetting(const std::string& inf) {
  std::optional<std::uint32_t> value;
  for (const std::string& line : lines(inf)) {
    if (line.find("MirrorDriver") == std::string::npos) continue;
    const std::string t = trim(line);
    const auto digits = t.find_last_not_of("0123456789");
    if (digits + 1 < t.size()) value = static_cast<std::uint32_t>(std::stoul(t.substr(digits + 1)));
  }
  return value;
}

// Empty items are kept, so "a,,b" gives three entries.
std::vector<std::string> commaList(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');) out.push_back(lower(trim(item)));
  return out;
}

// The file's "key = value" lines by section (names in lower case), comments dropped.
using InfSections = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

// Text from the first ';' on is dropped, and lines before any header go under the empty section
// name. Keys are lower-cased but values keep their case. Repeated keys are all kept, in order.
InfSections sections(const std::string& inf) {
  InfSections out;
  std::string section;
  for (const std::string& raw : lines(inf)) {
    const std::string line = trim(raw.substr(0, raw.find(';')));
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      section = lower(trim(line.substr(1, line.size() - 2)));
    } else if (const auto eq = line.find('='); eq != std::string::npos) {
      out[section].emplace_back(lower(trim(line.substr(0, eq))), trim(line.substr(eq + 1)));
    }
  }
  return out;
}

// The models sections the platform reads on this processor: each
// manufacturer's "name, decoration..." gives name.decoration for the
// decorations of this architecture, or the name alone when it lists none.
std::vector<std::string> modelSections(const InfSections& inf, std::uint16_t architecture) {
  const std::string platform = architecture == kArchitectureAmd64  ? "ntamd64"
                               : architecture == kArchitectureIa64 ? "ntia64"
                                                                   : "ntx86";
  std::vector<std::string> out;
  auto manufacturers = inf.find("manufacturer");
  if (manufacturers == inf.end()) return out;
  for (const auto& [key, value] : manufacturers->second) {
    const std::vector<std::string> names = commaList(value);
    if (names.size() == 1) out.push_back(names[0]);
    for (std::size_t i = 1; i < names.size(); ++i) {
      const std::string target = names[i].substr(0, names[i].find('.'));
      if (target == "nt" || target == platform) out.push_back(names[0] + "." + names[i]);
    }
  }
  return out;
}

// A model line, "description = install section, hardware id[, compatible id...]",
// of a models section names the id.
bool namesHardwareId(const std::string& inf, const std::string& hardwareId,
                     std::uint16_t architecture) {
  const InfSections all = sections(inf);
  for (const std::string& name : modelSections(all, architecture)) {
    auto models = all.find(name);
    if (models == all.end()) continue;
    for (const auto& [description, value] : models->second) {
      const std::vector<std::string> ids = commaList(value);
      if (std::find(ids.begin() + (ids.empty() ? 0 : 1), ids.end(), lower(hardwareId)) != ids.end()) {
        return true;
      }
    }
  }
  return false;
}

// Every file the source-file sections read on this processor list lies in
// the file's own folder: the platform copies them from there, and without one
// it asks for the disk (Windows) or retries for ever (Wine).
bool sourceFilesBeside(const std::string& inf, const std::string& infPath,
                       std::uint16_t architecture) {
  const std::string decorated = std::string("sourcedisksfiles.") +
                                (architecture == kArchitectureAmd64  ? "amd64"
                                 : architecture == kArchitectureIa64 ? "ia64"
                                                                     : "x86");
  const std::string folder = infPath.substr(0, infPath.find_last_of("/\\") + 1);
  bool listing = false;
  for (const std::string& raw : lines(inf)) {
    const std::string line = trim(raw.substr(0, raw.find(';')));
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      const std::string section = lower(trim(line.substr(1, line.size() - 2)));
      listing = section == "sourcedisksfiles" || section == decorated;
    } else if (listing && !line.empty() && !readFile(folder + trim(line.substr(0, line.find('='))))) {
      return false;
    }
  }
  return true;
}

// Each string counts as UTF-16 plus its NUL, and a list adds one more NUL at its end. Ids "a" and
// "bc" give 2 + 4 + 6 = 12 bytes.
std::uint32_t storedBytes(const std::vector<std::string>& texts, bool list) {
  std::size_t bytes = list ? 2 : 0;
  for (const std::string& t : texts) bytes += (Utf16Length(t) + 1) * 2;
  return static_cast<std::uint32_t>(bytes);
}

}  // namespace

SimSetupServices::SimSetupServices(SimRegistry& registry, SimDisplays& displays)
    : registry_(registry), displays_(displays) {}

// 32 hex digits, four hyphens and two braces make 38 characters, which fit the 39-byte buffer
// together with the NUL.
std::string SimSetupServices::guidText(const Guid& g) {
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1,
                g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4],
                g.data4[5], g.data4[6], g.data4[7]);
  return text;
}

// The failing_ lookup uses the exact call text including any argument, such as "loadSystemLibrary
// " followed by the name. Otherwise lastError_ is left alone and the call proceeds.
bool SimSetupServices::enter(const std::string& call) {
  calls_.push_back(call);
  auto it = failing_.find(call);
  return it == failing_.end() || failWith(it->second);
}

bool SimSetupServices::failWith(std::uint32_t error) {
  lastError_ = error;
  return false;
}

// The device must belong to the given set and still exist; an instance from another set is
// refused.
SimSetupServices::Device* SimSetupServices::member(DeviceInfoSet set, const DeviceInfoData& device) {
  auto s = sets_.find(set);
  if (s == sets_.end()) return nullptr;
  const auto& m = s->second.members;
  if (std::find(m.begin(), m.end(), device.devInst) == m.end()) return nullptr;
  auto d = devices_.find(device.devInst);
  return d == devices_.end() ? nullptr : &d->second;
}

// Devices added by a test start present and started, with no problem. They share nextDevice_ with
// createDeviceInfo, so ids never collide.
DeviceInstance SimSetupServices::addDevice(const std::string& className,
                                           const std::vector<std::string>& hardwareIds,
                                           const Guid& classGuid) {
  const DeviceInstance id = nextDevice_++;
  devices_[id] = {id, classGuid, className, hardwareIds, true, kStatusStarted, 0};
  return id;
}

// The set holds the devices present at this call; devices added or registered later are not in it.
DeviceInfoSet SimSetupServices::presentDevices() {
  if (!enter("presentDevices")) return 0;
  Set set;
  for (const auto& [id, d] : devices_) {
    if (d.present) set.members.push_back(id);
  }
  sets_[nextSet_] = std::move(set);
  return nextSet_++;
}

// Not routed through enter, so it is neither recorded nor forceable.
bool SimSetupServices::enumDeviceInfo(DeviceInfoSet set, std::uint32_t index, DeviceInfoData& out) {
  auto s = sets_.find(set);
  if (s == sets_.end()) return failWith(kErrorInvalidHandle);
  if (index >= s->second.members.size()) return failWith(kErrorNoMoreItems);
  const Device& d = devices_.at(s->second.members[index]);
  out = {d.classGuid, d.devInst};
  return true;
}

bool SimSetupServices::deviceProperty(DeviceInfoSet set, const DeviceInfoData& device,
                                      DeviceProperty property, std::uint32_t bufferBytes,
                                      std::vector<std::string>& out) {
  calls_.push_back("deviceProperty " + std::to_string(bufferBytes));
  const Device* d = member(set, device);
  if (!d) return failWith(kErrorInvalidHandle);
  const bool list = property == DeviceProperty::HardwareId;
  // HardwareId returns the whole id list, sized with its list terminator; any other property
  // returns the class name alone, sized without one.
  const std::vector<std::string> value = list ? d->hardwareIds : std::vector{d->className};
  // On too small a buffer, out is untouched; the recorded call carries the buffer size.
  if (storedBytes(value, list) > bufferBytes) return failWith(kErrorInsufficientBuffer);
  out = value;
  return true;
}

void SimSetupServices::destroyDeviceInfoList(DeviceInfoSet set) {
  calls_.push_back("destroyDeviceInfoList");
  auto s = sets_.find(set);
  // An unknown set is recorded and otherwise ignored.
  if (s == sets_.end()) return;
  // Devices made in the set and never registered go with it.
  for (DeviceInstance id : s->second.members) {
    if (!devices_.at(id).present) devices_.erase(id);
  }
  sets_.erase(s);
}

bool SimSetupServices::deviceInfoListMachine(DeviceInfoSet set, MachineHandle& machine) {
  if (!enter("deviceInfoListMachine")) return false;
  if (sets_.count(set) == 0) return failWith(kErrorInvalidHandle);
  // Only the local machine, as handle 0, is reported.
  machine = 0;
  return true;
}

bool SimSetupServices::devNodeStatus(DeviceInstance device, MachineHandle, std::uint32_t& status,
                                     std::uint32_t& problem) {
  if (!enter("devNodeStatus")) return false;
  auto d = devices_.find(device);
  // An unregistered device counts as missing, and the machine argument is ignored.
  if (d == devices_.end() || !d->second.present) return failWith(kErrorNoSuchDevinst);
  status = d->second.status;
  problem = d->second.problem;
  return true;
}

bool SimSetupServices::infClass(const std::string& infPath, Guid& classGuid, std::string& className) {
  if (!enter("infClass")) return false;
  const std::optional<std::string> inf = readFile(infPath);
  if (!inf) return failWith(kErrorFileNotFound);
  const std::optional<Guid> guid = parseGuid(infValue(*inf, "ClassGuid"));
  const std::string name = infValue(*inf, "Class");
  // Both a parseable ClassGuid and a non-empty Class are needed; missing either one gives
  // kErrorInvalidClass.
  if (!guid || name.empty()) return failWith(kErrorInvalidClass);
  classGuid = *guid;
  className = name;
  return true;
}

DeviceInfoSet SimSetupServices::createDeviceInfoList(const Guid&) {
  if (!enter("createDeviceInfoList")) return 0;
  // The class GUID is ignored. The set starts empty and takes the next number from the counter
  // shared with presentDevices.
  sets_[nextSet_] = {};
  return nextSet_++;
}

bool SimSetupServices::createDeviceInfo(DeviceInfoSet set, const std::string& className,
                                        const Guid& classGuid, DeviceInfoData& out) {
  if (!enter("createDeviceInfo")) return false;
  auto s = sets_.find(set);
  if (s == sets_.end()) return failWith(kErrorInvalidHandle);
  const DeviceInstance id = nextDevice_++;
  // Not present and with no ids until setHardwareIds and registerDevice.
  devices_[id] = {id, classGuid, className, {}, false, 0, 0};
  s->second.members.push_back(id);
  out = {classGuid, id};
  return true;
}

bool SimSetupServices::setHardwareIds(DeviceInfoSet set, const DeviceInfoData& device,
                                      const std::vector<std::string>& hardwareIds) {
  if (!enter("setHardwareIds")) return false;
  Device* d = member(set, device);
  if (!d) return failWith(kErrorInvalidHandle);
  d->hardwareIds = hardwareIds;
  return true;
}

bool SimSetupServices::registerDevice(DeviceInfoSet set, const DeviceInfoData& device) {
  if (!enter("registerDevice")) return false;
  Device* d = member(set, device);
  if (!d) return failWith(kErrorInvalidHandle);
  // devNodeStatus reports this problem until updateDriver installs a driver for a matching id.
  d->present = true;
  d->status = kStatusHasProblem;
  d->problem = kProblemFailedInstall;
  return true;
}

void SimSetupServices::promptReboot() { calls_.push_back("promptReboot"); }

LibraryHandle SimSetupServices::loadSystemLibrary(const std::string& name) {
  if (!enter("loadSystemLibrary " + name)) return 0;
  // Only names a test has added to libraries_ load. Handles come from their own counter and are
  // kept in loaded_ for findUpdateDriverEntry.
  if (libraries_.count(name) == 0) {
    failWith(kErrorModNotFound);
    return 0;
  }
  loaded_[nextLibrary_] = name;
  return nextLibrary_++;
}

UpdateDriverEntry SimSetupServices::findUpdateDriverEntry(LibraryHandle library,
                                                          const std::string& name) {
  calls_.push_back("findUpdateDriverEntry " + name);
  auto l = loaded_.find(library);
  // Requires a handle still loaded under kNewdev, the kUpdateEntry name, and entryPresent_.
  if (l == loaded_.end() || l->second != kNewdev || name != kUpdateEntry || !entryPresent_) {
    failWith(kErrorProcNotFound);
    return {};
  }
  // The returned function ignores its third argument and calls updateDriver on this object, which
  // it captures.
  return [this](const std::string& hardwareId, const std::string& infPath, std::uint32_t,
                bool& reboot) { return updateDriver(hardwareId, infPath, reboot); };
}

void SimSetupServices::freeLibrary(LibraryHandle library) {
  calls_.push_back("freeLibrary");
  loaded_.erase(library);
}

void SimSetupServices::installUsbDriver(WindowHandle, const std::string& commandLine) {
  // Only recorded; nothing is installed.
  calls_.push_back("installUsbDriver " + commandLine);
}

// Checks run in order, each with its own error: the file is readable, its models name the id, its
// source files sit beside it. Then every present device whose ids match case-insensitively gets
// the driver, and reboot is set only on success.
bool SimSetupServices::updateDriver(const std::string& hardwareId, const std::string& infPath,
                                    bool& reboot) {
  if (!enter("updateDriver")) return false;
  const std::optional<std::string> inf = readFile(infPath);
  if (!inf) return failWith(kErrorFileNotFound);
  if (!namesHardwareId(*inf, hardwareId, architecture_)) return failWith(kErrorNoDriverSelected);
  if (!sourceFilesBeside(*inf, infPath, architecture_)) return failWith(kErrorFileNotFound);
  bool found = false;
  for (auto& [id, d] : devices_) {
    auto same = [&](const std::string& h) { return lower(h) == lower(hardwareId); };
    if (!d.present || std::none_of(d.hardwareIds.begin(), d.hardwareIds.end(), same)) continue;
    installDriver(d, *inf);
    found = true;
  }
  if (!found) return failWith(kErrorNoSuchDevinst);
  reboot = rebootRequired_;
  return true;
}

void SimSetupServices::installDriver(Device& device, const std::string& inf) {
  constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;
  const std::string classKey = std::string(kClassRoot) + "\\" + guidText(device.classGuid);
  char number[8];
  // The driver key number is the count of existing subkeys under the class key in four digits, so
  // with 0000 and 0001 present the next is 0002.
  std::snprintf(number, sizeof number, "%04zu", registry_.subKeys(kMachine, classKey).size());
  const std::string driverKey = classKey + "\\" + number;
  registry_.setValue(kMachine, driverKey, "MatchingDeviceId",
                     {RegistryType::String, lower(device.hardwareIds.front())});
  registry_.createKey(kMachine, driverKey + "\\Settings");
  if (const std::optional<std::uint32_t> mirror = mirrorSetting(inf)) {
    std::string bytes(4, '\0');
    // Little-endian, the same layout setDword writes.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((*mirror >> (8 * i)) & 0xFF);
    registry_.setValue(kMachine, driverKey + "\\Settings", "MirrorDriver", {RegistryType::Dword, bytes});
  }
  // Only the text before the first comma names the service; an INF without AddService stores an
  // empty Service value.
  const std::string service = infValue(inf, "AddService");
  // Derived from the device id, so each device gets its own video key: device 3 gets data1
  // 0xB0000003 with the other fields zero.
  const Guid entry{0xB0000000u + device.devInst, 0, 0, {}};
  registry_.setValue(kMachine, std::string(kVideoKey) + "\\" + guidText(entry) + "\\Video", "Service",
                     {RegistryType::String, trim(service.substr(0, service.find(',')))});

  SimDisplays::Device* adapter = displays_.find(SimDisplays::kMirrorName);
  // The mirror adapter is added once and reused; later installs only change its deviceId.
  if (!adapter) {
    adapter = &displays_.addDevice(SimDisplays::kMirrorName, SimDisplays::kMirrorString, false,
                                   SimDisplays::mirrorModes());
  }
  adapter->deviceId = device.hardwareIds.front();
  // Clears what registerDevice set, so devNodeStatus now reports the device started with no
  // problem.
  device.status = kStatusStarted;
  device.problem = 0;
}
