/*
 * Checks path finding and walking agents on a navigation mesh made from a scene's colliders, and
 * the files that spare making it again. Most tests build a yard split by a wall with one gap, so
 * that a right path has to bend through it. The static `NavMesh` calls take no world, so one world
 * ends before the next begins. A baked file is used if it matches the ground; otherwise the mesh
 * is made from the geometry and can be kept in a cache folder. Damaged files must lead to the same
 * paths as a fresh mesh.
 */
#include "platform/nav/navigation.h"
#include "platform/nav/baked_mesh.h"
#include "platform/core/engine.h"
#include "platform/io/files.h"
#include "platform/physics/physics.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

using namespace rg;
using testing_support::TestWorld;

namespace {

// `size` is the full extent, not half of it: centre y -0.5 and height 1 put the ground's top at y
// = 0, where the walkers' feet stand.
GameObject* Block(Engine& engine, const char* name, Vec3 center, Vec3 size) {
  GameObject* block = engine.CreateObject(name);
  block->transform().SetPosition(center);
  block->AddComponent<BoxCollider>()->SetSize(size);
  return block;
}

// A 40 x 40 yard split by a wall along x = 0, with a gap at z from 12 to 16.
struct Yard : TestWorld {
  Yard() {
    Engine& e = engine();
    Block(e, "Ground", {0.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 40.0f});
    wallSouth = Block(e, "WallSouth", {0.0f, 2.0f, -4.0f}, {1.0f, 4.0f, 32.0f});   // z from -20 to 12
    Block(e, "WallNorth", {0.0f, 2.0f, 18.0f}, {1.0f, 4.0f, 4.0f});                // z from 16 to 20
  }
  NavMeshAgent* Walker(Vec3 at) {
    GameObject* walker = engine().CreateObject("Walker");
    walker->transform().SetPosition(at);
    return walker->AddComponent<NavMeshAgent>();
  }
  GameObject* wallSouth;
};

TEST(NavMesh, PathsGoRoundWallsThroughTheGap) {
  Yard world;
  const std::vector<Vec3> path = NavMesh::CalculatePath({-10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f});
  // A straight way would have two corners, so at least three means that the path bends.
  ASSERT_GE(path.size(), 3u);
  EXPECT_NEAR(path.front().x, -10.0f, 0.3f);
  EXPECT_NEAR(path.back().x, 10.0f, 0.3f);
  bool throughGap = false;
  // The window reaches 1 beyond the gap of 12 to 16 at each end, since corners need not lie on the
  // wall's own edges.
  for (const Vec3& corner : path) throughGap |= std::fabs(corner.x) < 2.0f && corner.z > 11.0f && corner.z < 17.0f;
  EXPECT_TRUE(throughGap);
  for (const Vec3& corner : path) EXPECT_NEAR(corner.y, 0.0f, 0.3f) << "on the ground, not on the wall";
}

TEST(NavMesh, SamplingFindsTheGroundNearAPointAndNothingFarFromIt) {
  Yard world;
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({5.0f, 1.5f, 5.0f}, hit, 2.0f));
  EXPECT_NEAR(hit.position.y, 0.0f, 0.3f);
  EXPECT_NEAR(hit.position.x, 5.0f, 0.1f);
  // `hit` still holds the success from above, so the check of `hit.hit` shows that a failed search
  // clears it.
  EXPECT_FALSE(NavMesh::SamplePosition({5.0f, 30.0f, 5.0f}, hit, 2.0f));
  EXPECT_FALSE(hit.hit);
  EXPECT_FALSE(NavMesh::SamplePosition({100.0f, 0.0f, 100.0f}, hit, 2.0f));
}

TEST(NavMeshAgent, WalksItsPathAtItsSpeedAndFacesWhereItGoes) {
  Yard world;
  NavMeshAgent* agent = world.Walker({-10.0f, 0.0f, 0.0f});
  agent->speed = 4.0f;
  agent->angularSpeed = 720.0f;
  world.Frame();
  ASSERT_TRUE(agent->SetDestination({10.0f, 0.0f, 0.0f}));
  // The path is there as soon as SetDestination returns. By way of the gap's near end it is about
  // 2 x sqrt(100 + 144), or 31.
  const float length = agent->remainingDistance();
  EXPECT_GT(length, 25.0f) << "round by the gap, not 20 straight";
  world.Seconds(2.0);
  const Vec3 heading = agent->transform().forward();
  // Unit vectors with a dot product above 0.95 are less than about 18 degrees apart.
  EXPECT_GT(glm::dot(heading, glm::normalize(agent->velocity())), 0.95f);
  // The whole way at 4 a second takes length / 4 seconds. With the 2 s already walked, this leaves
  // 4 s to spare.
  world.Seconds(length / 4.0f + 2.0);
  const Vec3 end = agent->transform().position();
  EXPECT_NEAR(end.x, 10.0f, 0.1f);
  EXPECT_NEAR(end.z, 0.0f, 0.1f);
  EXPECT_NEAR(end.y, 0.0f, 1e-3f) << "feet on the ground, not on the mesh above it";
  EXPECT_FALSE(agent->hasPath());
  EXPECT_EQ(agent->velocity(), Vec3(0.0f));
}

TEST(NavMeshAgent, StoppedOrSwitchedOffItStandsStill) {
  Yard world;
  NavMeshAgent* agent = world.Walker({-10.0f, 0.0f, -10.0f});
  world.Frame();
  // Both ends lie on the same side of the wall, so the way is 20 straight along z.
  agent->SetDestination({-10.0f, 0.0f, 10.0f});
  world.Seconds(1.0);
  const Vec3 walked = agent->transform().position();
  EXPECT_GT(walked.z, -8.0f);
  agent->isStopped = true;
  world.Seconds(1.0);
  // The equality is exact: the agent stops at once without gliding on. Its destination is kept, as
  // the last check shows without a new SetDestination.
  EXPECT_EQ(agent->transform().position(), walked);
  agent->isStopped = false;
  agent->SetEnabled(false);
  world.Seconds(1.0);
  EXPECT_EQ(agent->transform().position(), walked);
  agent->SetEnabled(true);
  world.Seconds(1.0);
  EXPECT_GT(agent->transform().position().z, walked.z) << "and goes on when let go";
}

TEST(NavMeshAgent, AWallThatGoesOpensTheWay) {
  Yard world;
  NavMeshAgent* agent = world.Walker({-10.0f, 0.0f, 0.0f});
  world.Frame();
  agent->SetDestination({10.0f, 0.0f, 0.0f});
  EXPECT_GT(agent->remainingDistance(), 25.0f);
  world.engine().Destroy(world.wallSouth);
  world.Frames(2);  // destroyed at the end of the frame; the next one walks a new mesh
  // The way is now 20 straight. The agent finds it by itself: no new SetDestination is made after
  // the wall has gone.
  EXPECT_LT(agent->remainingDistance(), 21.0f);
}

TEST(NavMeshAgent, OffTheMeshItSaysSoOnceAndGoesNowhere) {
  Yard world;
  NavMeshAgent* agent = world.Walker({200.0f, 50.0f, 0.0f});
  world.Frame();
  EXPECT_FALSE(agent->SetDestination({10.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(agent->SetDestination({11.0f, 0.0f, 0.0f}));
  EXPECT_EQ(world.log().Count("finds no path: it is not on a navigation mesh"), 1);
  world.Seconds(1.0);
  EXPECT_EQ(agent->transform().position(), Vec3(200.0f, 50.0f, 0.0f));
  EXPECT_FALSE(agent->isOnNavMesh());
}

TEST(NavMesh, AnEmptySceneHasNothingToWalkOn) {
  TestWorld world;
  EXPECT_TRUE(NavMesh::CalculatePath({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}).empty());
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition({0.0f, 0.0f, 0.0f}, hit, 5.0f));
}

}  // namespace

// ---------------------------------------------------------------- the kept meshes

namespace {

std::vector<std::string> CacheFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  // With the error code, a folder that does not exist yields an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// The yard, with its meshes kept in `folder`; `gapAt` moves the wall's gap along z.
struct KeptYard : TestWorld {
  KeptYard(const std::string& folder, float gapAt = 12.0f) {
    // The folder is set before anything asks for a path, because the first request makes or loads
    // the mesh.
    NavMesh::Settings(engine()).cacheFolder = folder;
    Engine& e = engine();
    Block(e, "Ground", {0.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 40.0f});
    // The walls span z from -20 to 20 with 4 left open. For `gapAt` 4 the south wall is centred at
    // -8 and 24 long, ending at 4; the north one is centred at 14 and 12 long, starting at 8.
    // `gapAt` must stay between -20 and 16, or a wall's length is no longer positive.
    Block(e, "WallSouth", {0.0f, 2.0f, (gapAt - 20.0f) * 0.5f}, {1.0f, 4.0f, gapAt + 20.0f});
    Block(e, "WallNorth", {0.0f, 2.0f, (gapAt + 4.0f + 20.0f) * 0.5f}, {1.0f, 4.0f, 16.0f - gapAt});
  }
  std::vector<Vec3> Across() { return NavMesh::CalculatePath({-10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}); }
};

}  // namespace

TEST(NavMeshCache, AMeshMadeOnceIsKeptAndTheSameGroundWalksTheSameFromIt) {
  const std::string folder = testing_support::MakeTempDir() + "/navmesh";
  std::vector<Vec3> made, loaded;
  {
    // Each world lives in its own block, so the first is torn down before the second starts with a
    // new engine and the file left on disk.
    KeptYard world(folder);
    made = world.Across();
  }
  ASSERT_EQ(CacheFiles(folder).size(), 1u);
  {
    KeptYard world(folder);
    loaded = world.Across();
    EXPECT_EQ(world.log().CountLevel(LogLevel::Warning), 0) << world.log().Joined();
  }
  ASSERT_GE(made.size(), 3u);
  EXPECT_EQ(loaded, made);
  EXPECT_EQ(CacheFiles(folder).size(), 1u);
  {
    KeptYard moved(folder, 4.0f);  // other ground, another mesh: the gap is elsewhere
    const std::vector<Vec3> path = moved.Across();
    bool throughNewGap = false;
    for (const Vec3& corner : path) throughNewGap |= std::fabs(corner.x) < 2.0f && corner.z > 3.0f && corner.z < 9.0f;
    EXPECT_TRUE(throughNewGap);
  }
  EXPECT_EQ(CacheFiles(folder).size(), 2u);
  testing_support::RemoveTree(std::filesystem::path(folder).parent_path().string());
}

TEST(NavMeshCache, ADamagedKeptMeshIsSaidOnceAndMadeAgain) {
  struct Damage {
    const char* what;
    void (*apply)(std::string&);
  };
  const Damage damages[] = {
      {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }},
      {"a byte changed", [](std::string& bytes) { bytes[bytes.size() - 7] ^= 0x5a; }},
      {"empty", [](std::string& bytes) { bytes.clear(); }},
      {"not a mesh", [](std::string& bytes) { bytes = "{\"hello\": 1}"; }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    const std::string root = testing_support::MakeTempDir();
    const std::string folder = root + "/navmesh";
    std::vector<Vec3> made;
    {
      KeptYard world(folder);
      made = world.Across();
    }
    const std::string file = CacheFiles(folder).at(0);
    std::string bytes = ReadTextFile(file).value();
    damage.apply(bytes);
    // The mesh is damaged on disk only; the next world must notice, make it from the ground again
    // and give the very same path.
    ASSERT_TRUE(WriteFileAtomic(file, bytes));
    {
      KeptYard world(folder);
      EXPECT_EQ(world.Across(), made);
      EXPECT_EQ(world.log().Count("is damaged; it is made again"), 1) << world.log().Joined();
    }
    {
      KeptYard world(folder);  // the mesh made again was kept, sound
      EXPECT_EQ(world.Across(), made);
      EXPECT_EQ(world.log().CountLevel(LogLevel::Warning), 0) << world.log().Joined();
    }
    testing_support::RemoveTree(root);
  }
}

TEST(NavMeshCache, AFolderThatCannotBeWrittenOnlyCostsTheKeeping) {
  const std::string root = testing_support::MakeTempDir();
  // A plain file takes the folder's name, so the folder cannot be created; the path is still found
  // and the loss is logged once.
  ASSERT_TRUE(WriteFileAtomic(root + "/navmesh", "a file where the folder would be"));
  KeptYard world(root + "/navmesh");
  EXPECT_GE(world.Across().size(), 3u);
  EXPECT_EQ(world.log().Count("The navigation mesh is not kept for next time"), 1) << world.log().Joined();
  testing_support::RemoveTree(root);
}

// ---------------------------------------------------------------- baked meshes

namespace {

// The yard of `KeptYard`, its scene naming the baked mesh `baked` as a level's does.
struct BakedYard : TestWorld {
  BakedYard(const std::string& baked, const std::string& cacheFolder, float gapAt = 12.0f) {
    NavMesh::Settings(engine()).cacheFolder = cacheFolder;
    NavMesh::Settings(engine()).bakedFile = baked;
    Engine& e = engine();
    Block(e, "Ground", {0.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 40.0f});
    wallSouth = Block(e, "WallSouth", {0.0f, 2.0f, (gapAt - 20.0f) * 0.5f}, {1.0f, 4.0f, gapAt + 20.0f});
    Block(e, "WallNorth", {0.0f, 2.0f, (gapAt + 4.0f + 20.0f) * 0.5f}, {1.0f, 4.0f, 16.0f - gapAt});
  }
  std::vector<Vec3> Across() { return NavMesh::CalculatePath({-10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}); }
  // A second route, ending at z = 18 beyond the gap, so that more of the mesh is compared than by
  // `Across` alone.
  std::vector<Vec3> Around() { return NavMesh::CalculatePath({-15.0f, 0.0f, -15.0f}, {15.0f, 0.0f, 18.0f}); }
  GameObject* wallSouth;
};

// The file a bake writes for the yard with its gap at `gapAt`, made afresh from its geometry.
std::string BakeYard(float gapAt = 12.0f) {
  BakedYard world("", "", gapAt);
  // The returned string is built before `world` is destroyed, so the bytes are taken while its
  // mesh still exists.
  return NavMesh::File();
}

// Only corners are tested, with both bounds excluded: a straight line across x = 0 that has no
// corner there counts as not through the gap.
bool ThroughGapAt(const std::vector<Vec3>& path, float from, float to) {
  bool through = false;
  for (const Vec3& corner : path) through |= std::fabs(corner.x) < 2.0f && corner.z > from && corner.z < to;
  return through;
}

}  // namespace

TEST(NavMeshBaked, TheSameGroundBakesToTheSameBytes) {
  const std::string first = BakeYard();
  ASSERT_GT(first.size(), navfile::kHeaderSize);
  EXPECT_EQ(BakeYard(), first);
  EXPECT_NE(BakeYard(4.0f), first);
}

TEST(NavMeshBaked, ABakedMeshIsLoadedAndWalksAsOneMadeAfresh) {
  const std::string root = testing_support::MakeTempDir();
  ASSERT_TRUE(WriteFileAtomic(root + "/level-1.bin", BakeYard()));
  std::vector<Vec3> madeAcross, madeAround;
  {
    BakedYard fresh("", "");
    madeAcross = fresh.Across();
    madeAround = fresh.Around();
  }
  {
    BakedYard world(root + "/level-1.bin", root + "/navmesh");
    EXPECT_EQ(world.Across(), madeAcross);
    EXPECT_EQ(world.Around(), madeAround);
    EXPECT_EQ(NavMesh::Baked().state, BakedMeshState::Loaded);
    EXPECT_EQ(NavMesh::Triangles().size() % 3, 0u);
    EXPECT_FALSE(NavMesh::Triangles().empty());
    EXPECT_EQ(world.log().CountLevel(LogLevel::Warning), 0) << world.log().Joined();
  }
  ASSERT_GE(madeAcross.size(), 3u);
  EXPECT_TRUE(CacheFiles(root + "/navmesh").empty()) << "a baked mesh needs no copy in the data folder";
  testing_support::RemoveTree(root);
}

TEST(NavMeshBaked, AMeshBakedOfOtherGroundIsSaidOnceAndMadeAndKept) {
  const std::string root = testing_support::MakeTempDir();
  ASSERT_TRUE(WriteFileAtomic(root + "/level-1.bin", BakeYard(12.0f)));
  {
    BakedYard edited(root + "/level-1.bin", root + "/navmesh", 4.0f);  // the level edited since
    EXPECT_TRUE(ThroughGapAt(edited.Across(), 3.0f, 9.0f)) << "the paths follow the ground as it is";
    EXPECT_EQ(NavMesh::Baked().state, BakedMeshState::Stale);
    // One warning in all and one with the text below: the stale file is reported, and nothing else
    // is.
    EXPECT_EQ(edited.log().CountLevel(LogLevel::Warning), 1) << edited.log().Joined();
    EXPECT_EQ(edited.log().Count("was baked of other geometry"), 1) << edited.log().Joined();
  }
  EXPECT_EQ(CacheFiles(root + "/navmesh").size(), 1u);
  testing_support::RemoveTree(root);
}

TEST(NavMeshBaked, TheBakedMeshIsForTheStartAlone) {
  const std::string root = testing_support::MakeTempDir();
  ASSERT_TRUE(WriteFileAtomic(root + "/level-1.bin", BakeYard()));
  BakedYard world(root + "/level-1.bin", "");
  ASSERT_TRUE(ThroughGapAt(world.Across(), 11.0f, 17.0f));
  ASSERT_EQ(NavMesh::Baked().state, BakedMeshState::Loaded);
  // The wall knocked down in play: the ground is new, and no file was baked of it, nor should be.
  world.engine().DestroyImmediate(world.wallSouth);
  // DestroyImmediate takes the wall away within the call, so one step is enough; Destroy would act
  // only at the end of the frame.
  world.engine().Step(1.0f / 60.0f);
  const std::vector<Vec3> straight = world.Across();
  ASSERT_EQ(straight.size(), 2u) << "straight across where the wall stood";
  // A baked file that does not match is worth a warning at the start, but not after the ground has
  // changed in play.
  EXPECT_EQ(world.log().CountLevel(LogLevel::Warning), 0) << world.log().Joined();
  testing_support::RemoveTree(root);
}

TEST(NavMeshBaked, AMissingOrDamagedBakedMeshIsSaidOnceAndMadeAgain) {
  // Damage that leaves the file's own check sum right, to reach the checks of Detour's data.
  auto forged = [](std::string& bytes, void (*edit)(unsigned char* data)) {
    // Unpacks the file, edits a copy of its data and packs it again under the same geometry hash.
    // The new check sum is right and the ground still matches, so only the checks on the mesh data
    // itself can refuse it.
    uint64_t hash = 0;
    std::string_view data;
    std::string why;
    ASSERT_TRUE(navfile::Decode(bytes, hash, data, why)) << why;
    std::string copy(data);
    edit(reinterpret_cast<unsigned char*>(copy.data()));
    bytes = navfile::Encode(hash, reinterpret_cast<const unsigned char*>(copy.data()), copy.size());
  };
  struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
    BakedMeshState state;
    const char* said;
  };
  // Each entry names the text its warning must contain, which shows what kind of check refused the
  // file. The length entry sets the four bytes at offset 24 to 0xFFFFFFFF, just under 4 GB; the
  // cut to 20 bytes ends before that field, inside the header.
  const Damage damages[] = {
      {"missing", [](std::string& bytes) { bytes = "<none>"; }, BakedMeshState::Missing, "No navigation mesh is baked at"},
      {"empty", [](std::string& bytes) { bytes.clear(); }, BakedMeshState::Damaged, "shorter than its header"},
      {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }, BakedMeshState::Damaged, "bytes of mesh"},
      {"cut inside the header", [](std::string& bytes) { bytes.resize(20); }, BakedMeshState::Damaged, "shorter than its header"},
      {"a length of 4 GB", [](std::string& bytes) { std::memset(bytes.data() + 24, 0xff, 4); }, BakedMeshState::Damaged, "bytes of mesh"},
      {"a byte changed", [](std::string& bytes) { bytes[bytes.size() - 7] ^= 0x5a; }, BakedMeshState::Damaged, "check sum"},
      {"not a mesh", [](std::string& bytes) { bytes = "{\"levels\": [{\"name\": \"Docks\", \"spawn\": 1}]}"; }, BakedMeshState::Damaged, "not a navigation mesh"},
      {"a polygon count too large",
       [&](std::string& bytes) { forged(bytes, [](unsigned char* d) { reinterpret_cast<dtMeshHeader*>(d)->polyCount += 1000; }); },
       BakedMeshState::Damaged, "do not hold together"},
      {"a negative vertex count",
       [&](std::string& bytes) { forged(bytes, [](unsigned char* d) { reinterpret_cast<dtMeshHeader*>(d)->vertCount = -3; }); },
       BakedMeshState::Damaged, "do not hold together"},
      {"a corner outside the tile",
       [&](std::string& bytes) {
         forged(bytes, [](unsigned char* d) {
           const auto* header = reinterpret_cast<const dtMeshHeader*>(d);
           // The data holds the header, then the vertices at 12 bytes each (three floats), then
           // the polygons, with each part rounded up to 4 bytes.
           auto* polys = reinterpret_cast<dtPoly*>(d + dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(12 * header->vertCount));
           // Valid corners run from 0 to vertCount - 1, so vertCount + 40 points past the
           // vertices.
           polys[0].verts[1] = static_cast<unsigned short>(header->vertCount + 40);
         });
       },
       BakedMeshState::Damaged, "do not hold together"},
      {"a polygon without detail triangles",
       [&](std::string& bytes) {
         forged(bytes, [](unsigned char* d) {
           const auto* h = reinterpret_cast<const dtMeshHeader*>(d);
           // The detail records come after the header, vertices, polygons and links, so all four
           // sizes have to be added to reach them.
           auto* details = reinterpret_cast<dtPolyDetail*>(d + dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(12 * h->vertCount) +
                                                           dtAlign4(sizeof(dtPoly) * h->polyCount) +
                                                           dtAlign4(sizeof(dtLink) * h->maxLinkCount));
           // The last polygon is the one changed, so a check that looked only at the first ones
           // would miss it.
           details[h->polyCount - 1].triCount = 0;
         });
       },
       BakedMeshState::Damaged, "do not hold together"},
      {"another format",
       [&](std::string& bytes) { forged(bytes, [](unsigned char* d) { reinterpret_cast<dtMeshHeader*>(d)->version = 99; }); },
       BakedMeshState::Damaged, "another format"},
  };
  std::vector<Vec3> made;
  {
    BakedYard fresh("", "");
    made = fresh.Across();
  }
  ASSERT_GE(made.size(), 3u);
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    const std::string root = testing_support::MakeTempDir();
    std::string bytes = BakeYard();
    damage.apply(bytes);
    // The marker stands for no file at all: nothing is written, and the baked path leads nowhere.
    if (bytes != "<none>") {
      ASSERT_TRUE(WriteFileAtomic(root + "/level-1.bin", bytes));
    }
    {
      BakedYard world(root + "/level-1.bin", root + "/navmesh");
      // The path is asked for first, since that request loads or makes the mesh and so brings
      // about the state and the warning read after it.
      EXPECT_EQ(world.Across(), made);
      EXPECT_EQ(NavMesh::Baked().state, damage.state);
      EXPECT_EQ(world.log().CountLevel(LogLevel::Warning), 1) << world.log().Joined();
      EXPECT_EQ(world.log().Count(damage.said), 1) << world.log().Joined();
    }
    EXPECT_EQ(CacheFiles(root + "/navmesh").size(), 1u) << "made, then kept as before";
    testing_support::RemoveTree(root);
  }
}
