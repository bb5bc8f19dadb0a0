// Conformance of the kdb engine: keys, lookups, iterators, transactions.
#include <vector>

#include "tests/platform/kdb/test_kdb_fixture.h"

// The results carry two codes: an SQL code (0 for success, 100 for no row, -803 for a duplicate
// key) and a kdb value such as kdbNotFound. Both are checked, since callers may test either.
TEST_F(KdbTest, InsertLookupAndSqlCodes) {
  KdbRef<KdbTestItem> a = item(5, "five");
  ASSERT_TRUE(a->set_value(2.5).isOk());
  KdbRef<KdbTestItem> b;
  KdbResult r = KdbTestItem::lookup(b, 5);
  ASSERT_TRUE(r.isOk());
  EXPECT_EQ(r.SQLCode(), 0);
  EXPECT_EQ(b->id(), 5);
  EXPECT_STREQ(b->name(), "five");
  EXPECT_DOUBLE_EQ(b->value(), 2.5);
  // a came from the insert and b from a lookup: handles compare by the instance they stand for,
  // not by how they were obtained.
  EXPECT_TRUE(b == a);

  // b still holds item 5 here. A miss has to null the handle, or a caller that overlooks the
  // result would go on working with the wrong instance.
  r = KdbTestItem::lookup(b, 6);
  EXPECT_EQ(r.SQLCode(), 100);
  EXPECT_EQ(r.value(), kdbNotFound);
  EXPECT_TRUE(r == KdbResult(kdbNotFound));
  EXPECT_TRUE(b.isNull());

  KdbRef<KdbTestItem> c;
  r = KdbTestItem::insert(c, 5);
  EXPECT_EQ(r.SQLCode(), -803);
  EXPECT_EQ(r.value(), kdbDuplicate);
  EXPECT_FALSE(r.isOk());
  EXPECT_TRUE(r.isError());

  // secondary unique key
  KdbRef<KdbTestItem> d = item(6);
  // The unique name key is checked when the attribute is set, so the refusal comes from the setter
  // and not from a later commit.
  r = d->set_name("five");
  EXPECT_EQ(r.SQLCode(), -803);
  KdbTestItemname k("five");
  ASSERT_TRUE(db->lookup(c, k).isOk());
  EXPECT_EQ(c->id(), 5);
  // Items 5 and 6. The refused second insert of 5 added nothing, and item 6 stays although its
  // name was refused.
  EXPECT_EQ(KdbTestItem::getCount(), 2);
}

TEST_F(KdbTest, DefaultsAndNullableReferences) {
  KdbRef<KdbTestItem> a = item(1);
  EXPECT_EQ(a->count(), 0);
  EXPECT_STREQ(a->name(), "");
  // A null name reads as an empty string, so the null test is what tells the two apart.
  EXPECT_TRUE(a->name_is_null());
  EXPECT_FALSE(a->flag());
  EXPECT_TRUE(a->partner_is_null());
  EXPECT_TRUE(a->partner().isNull());
  KdbRef<KdbTestItem> b = item(2, "two");
  ASSERT_TRUE(a->set_partner(b).isOk());
  EXPECT_FALSE(a->partner_is_null());
  EXPECT_EQ(a->partner()->id(), 2);
  // The count covers references stored in instances, not handles: b is itself a handle, yet the
  // count is 1 for the stored partner and falls to 0 when that is set null.
  EXPECT_EQ(b.getReferenceCount(), 1);
  ASSERT_TRUE(a->set_partner_null().isOk());
  EXPECT_TRUE(a->partner_is_null());
  EXPECT_EQ(b.getReferenceCount(), 0);
}

TEST_F(KdbTest, RemovalNullsReferences) {
  KdbRef<KdbTestItem> a = item(1), b = item(2), c = item(3);
  ASSERT_TRUE(a->set_partner(b).isOk());
  ASSERT_TRUE(a->members().insert(b).isOk());
  ASSERT_TRUE(a->sequence().insert(b).isOk());
  ASSERT_TRUE(a->slots().setSize(2).isOk());
  KdbRefVarArray<KdbTestItem> slots = a->slots();
  ASSERT_TRUE(slots.set(1, b).isOk());
  // One each from the partner, the member set, the sequence and the slot array. The removal below
  // has to find and clear these four.
  EXPECT_EQ(b.getReferenceCount(), 4);
  ASSERT_TRUE(b.remove().isOk());
  EXPECT_TRUE(b.isNull());
  EXPECT_TRUE(a->partner_is_null());
  // Sets and sequences drop the entry and shrink, unlike the slot array below, where positions
  // have a meaning.
  EXPECT_EQ(a->members().getCount(), 0);
  EXPECT_EQ(a->sequence().getCount(), 0);
  EXPECT_EQ(a->slots().getCount(), 2);  // slot emptied, size kept
  EXPECT_TRUE(a->slots().isNull(1));
  KdbRef<KdbTestItem> x;
  EXPECT_EQ(KdbTestItem::lookup(x, 2).SQLCode(), 100);
  // Removal nulled the handle, and going through a null handle throws instead of giving a result
  // code.
  EXPECT_THROW(b->id(), KdbException);
}

TEST_F(KdbTest, PartialAndRangeLookupsInKeyOrder) {
  // Neither the labels nor the codes are inserted in ascending order, so the order of insertion
  // cannot pass for key order in the checks below.
  const char* labels[] = {"d", "b", "a", "c"};
  for (int code = 2; code >= 1; --code)
    for (const char* l : labels) {
      KdbRef<KdbTestGroup> g;
      ASSERT_TRUE(KdbTestGroup::insert(g, code, l).isOk());
    }
  KdbIter<KdbTestGroup> it;
  // The empty label is only a filler: the 1 passed to the lookup says how many leading key fields
  // count, here the code alone.
  KdbTestGroupc_l key(2, "");
  ASSERT_TRUE(db->partialLookup(it, key, 1).isOk());
  std::string got;
  KdbRef<KdbTestGroup> g;
  while (it.next(g).isOk()) got += std::string(g->label()) + std::to_string(g->code());
  EXPECT_EQ(got, "a2b2c2d2");
  // An exhausted iterator keeps answering the same way. The SQL code 100 is shared with a failed
  // lookup, but the kdb value is kdbEndOfCursor and not kdbNotFound.
  EXPECT_EQ(it.next(g).SQLCode(), 100);
  EXPECT_EQ(it.next(g).value(), kdbEndOfCursor);

  // no leading field: all in key order
  ASSERT_TRUE(KdbTestGroup::initIterator(it, KdbTestGroupc_l(), 0).isOk());
  EXPECT_EQ(it.getCount(), 8);
  got.clear();
  while (it.next(g).isOk()) got += std::string(g->label()) + std::to_string(g->code());
  EXPECT_EQ(got, "a1b1c1d1a2b2c2d2");

  // range (1,"c") .. (2,"b"), inclusive / exclusive
  KdbTestGroupc_l lo(1, "c"), hi(2, "b");
  // The bounds are compared as whole keys, not field by field: (1,"d") lies inside although "d" is
  // above "b", and (1,"a") lies outside because it comes before (1,"c").
  ASSERT_TRUE(db->rangeLookup(it, lo, hi, true, true).isOk());
  got.clear();
  while (it.next(g).isOk()) got += std::string(g->label()) + std::to_string(g->code());
  EXPECT_EQ(got, "c1d1a2b2");
  ASSERT_TRUE(db->rangeLookup(it, lo, hi, false, false).isOk());
  got.clear();
  while (it.next(g).isOk()) got += std::string(g->label()) + std::to_string(g->code());
  // Without the bounds themselves, c1 and b2 drop out of the four found before.
  EXPECT_EQ(got, "d1a2");

  // partial lookup with nothing matching
  KdbTestGroupc_l none(9, "");
  // No match is still a success for a partial lookup. The caller learns of it from the count or
  // from the first step of the iterator.
  ASSERT_TRUE(db->partialLookup(it, none, 1).isOk());
  EXPECT_EQ(it.getCount(), 0);
  EXPECT_EQ(it.next(g).SQLCode(), 100);
}

TEST_F(KdbTest, LookupMaxAndMin) {
  KdbTestGroupc_l key;
  EXPECT_EQ(KdbTestGroup::lookupMax(key, 0).SQLCode(), 100);
  // The last insert is (7,"a"), so the maximum (7,"z") expected below has to come from key order
  // and not from the latest row.
  for (int code : {3, 1, 7})
    for (const char* l : {"m", "z", "a"}) {
      KdbRef<KdbTestGroup> g;
      ASSERT_TRUE(KdbTestGroup::insert(g, code, l).isOk());
    }
  ASSERT_TRUE(KdbTestGroup::lookupMax(key, 0).isOk());
  EXPECT_EQ(key.getInt(0), 7);
  EXPECT_STREQ(key.getText(1), "z");
  KdbTestGroupc_l k3(3, "");
  KdbRef<KdbTestGroup> h;
  // The key is both input and output: its first field selects code 3, and the label of the row
  // found is written back into it. The overload with a handle also gives the instance.
  ASSERT_TRUE(db->lookupMin(k3, 1, h).isOk());
  EXPECT_STREQ(k3.getText(1), "a");
  EXPECT_EQ(h->code(), 3);
  // k3 holds the label "a" from the call before. With one leading field given that label is
  // ignored, so the same key can be used again.
  ASSERT_TRUE(db->lookupMax(k3, 1).isOk());
  EXPECT_STREQ(k3.getText(1), "z");
  KdbTestGroupc_l k4(4, "");
  // No group has code 4, and the search does not slip to the neighbouring codes 3 or 7.
  EXPECT_EQ(db->lookupMax(k4, 1).SQLCode(), 100);
  KdbTestItemid ik;
  EXPECT_EQ(KdbTestItem::lookupMax(ik, 0).SQLCode(), 100);
  item(40);
  // A negative id has to sort below the positive ones, which a comparison of the values as
  // unsigned would get wrong.
  item(-3);
  ASSERT_TRUE(KdbTestItem::lookupMax(ik, 0).isOk());
  EXPECT_EQ(KeyValue(ik, KdbTestItemid::a_id).getInt(), 40);
  ASSERT_TRUE(KdbTestItem::lookupMin(ik, 0).isOk());
  EXPECT_EQ(ik.getInt(0), -3);
}

TEST_F(KdbTest, IteratorCountResetEmptyAndChangesDuringWalk) {
  for (int i = 1; i <= 5; ++i) item(i);
  KdbIter<KdbTestItem> it;
  ASSERT_TRUE(KdbTestItem::getAll(it).isOk());
  KdbRef<KdbTestItem> h;
  ASSERT_TRUE(it.next(h).isOk());
  EXPECT_EQ(h->id(), 1);
  EXPECT_EQ(it.getCount(), 5);
  // remove the next instance and add one during the walk
  KdbRef<KdbTestItem> two;
  ASSERT_TRUE(KdbTestItem::lookup(two, 2).isOk());
  ASSERT_TRUE(two.remove().isOk());
  item(9);
  std::vector<int> ids;
  while (it.next(h).isOk()) ids.push_back(h->id());
  // The iterator stood on item 1. Item 2, removed since, is skipped without an error, and item 9,
  // added since, is not seen: the walk keeps to the instances there at its start.
  EXPECT_EQ(ids, (std::vector<int>{3, 4, 5}));
  // A reset gathers the instances anew, so item 9 now shows up and item 2 does not.
  ASSERT_TRUE(it.reset().isOk());
  ids.clear();
  while (it.next(h).isOk()) ids.push_back(h->id());
  EXPECT_EQ(ids, (std::vector<int>{1, 3, 4, 5, 9}));
  it.empty();
  EXPECT_FALSE(it.isActive());
  // Stepping an emptied iterator is allowed and reports the end.
  EXPECT_EQ(it.next(h).value(), kdbEndOfCursor);

  // changing instances while walking them in key order visits each once
  ASSERT_TRUE(KdbTestItem::getAll(it).isOk());
  int n = 0;
  while (it.next(h).isOk()) {
    ASSERT_TRUE(h->set_count(h->id() * 10).isOk());
    ++n;
  }
  // Items 1, 3, 4, 5 and 9 are left at this point.
  EXPECT_EQ(n, 5);
  ASSERT_TRUE(KdbTestItem::lookup(h, 4).isOk());
  EXPECT_EQ(h->count(), 40);
}

TEST_F(KdbTest, UpdateRefilesUnderChangedKey) {
  KdbRef<KdbTestGroup> g;
  ASSERT_TRUE(KdbTestGroup::insert(g, 1, "old").isOk());
  KdbRef<KdbTestGroup> other;
  ASSERT_TRUE(KdbTestGroup::insert(other, 1, "taken").isOk());
  ASSERT_TRUE(g.update(KdbTestGroupc_l(1, "new")).isOk());
  KdbRef<KdbTestGroup> x;
  EXPECT_EQ(KdbTestGroup::lookup(x, 1, "old").SQLCode(), 100);
  ASSERT_TRUE(KdbTestGroup::lookup(x, 1, "new").isOk());
  // The update moves the instance to another key and does not replace it, so the handle held from
  // before still stands for it.
  EXPECT_TRUE(x == g);
  // a duplicate leaves the instance where it was
  KdbResult r = g.update(KdbTestGroupc_l(1, "taken"));
  EXPECT_EQ(r.SQLCode(), -803);
  ASSERT_TRUE(KdbTestGroup::lookup(x, 1, "new").isOk());
  EXPECT_STREQ(g->label(), "new");

  // a row-id key: references follow the instance
  KdbRef<KdbTestItem> a = item(1), b = item(2);
  ASSERT_TRUE(a->set_partner(b).isOk());
  ASSERT_TRUE(b->members().insert(a).isOk());
  // Item 2 becomes item 20. The partner reference in a and the member set of b are not touched by
  // hand, and both must still be right afterwards.
  ASSERT_TRUE(b.update(KdbTestItemid(20)).isOk());
  EXPECT_EQ(b->id(), 20);
  EXPECT_EQ(a->partner()->id(), 20);
  EXPECT_EQ(b->members().getCount(), 1);
  // A miss nulls the handle passed in, so the old id is looked up through a copy and a is left
  // alone.
  KdbRef<KdbTestItem> a2 = a;
  EXPECT_EQ(KdbTestItem::lookup(a2, 2).SQLCode(), 100);
  // Id 1 belongs to a, so the row-id key refuses a duplicate just as the label key did.
  EXPECT_EQ(b.update(KdbTestItemid(1)).SQLCode(), -803);
}

TEST_F(KdbTest, CommitReopenKeepsDataRollbackRestores) {
  KdbRef<KdbTestItem> a = item(1, "kept");
  ASSERT_TRUE(a->set_value(1.5).isOk());
  ASSERT_TRUE(db->commit().isOk());
  ASSERT_TRUE(a->set_value(9.0).isOk());
  // The name is part of a unique key while the value is not, so the rollback has to restore an
  // indexed field as well as a plain one.
  ASSERT_TRUE(a->set_name("changed").isOk());
  item(2, "gone");
  EXPECT_TRUE(db->hasChanges());
  ASSERT_TRUE(db->rollback().isOk());
  EXPECT_DOUBLE_EQ(a->value(), 1.5);  // handle caches follow the rollback
  EXPECT_STREQ(a->name(), "kept");
  KdbRef<KdbTestItem> x;
  EXPECT_EQ(KdbTestItem::lookup(x, 2).SQLCode(), 100);
  EXPECT_EQ(KdbTestItem::getCount(), 1);
  // an unwritten insert vanishes with the rollback
  KdbRef<KdbTestItem> p;
  ASSERT_TRUE(KdbTestItem::insert(p, 3).isOk());
  ASSERT_TRUE(p->set_count(4).isOk());
  ASSERT_TRUE(db->rollback().isOk());
  // The instance never reached a commit, so nothing is left for the handle to stand for and it
  // becomes null, while a, which was committed, stayed usable.
  EXPECT_TRUE(p.isNull());
  EXPECT_EQ(KdbTestItem::getCount(), 1);

  item(4)->set_count(44);
  ASSERT_TRUE(db->commit().isOk());
  item(5);  // uncommitted: dropped by close
  reopen();
  // Items 1 and 4: the two commits are kept and item 5 is not.
  EXPECT_EQ(KdbTestItem::getCount(), 2);
  ASSERT_TRUE(KdbTestItem::lookup(x, 4).isOk());
  EXPECT_EQ(x->count(), 44);
  ASSERT_TRUE(KdbTestItem::lookup(x, 1).isOk());
  EXPECT_STREQ(x->name(), "kept");
}

TEST_F(KdbTest, ControlInfoByAutoId) {
  KdbRef<ControlInfo> ci;
  EXPECT_EQ(db->lookupByAutoId(ci, 1).SQLCode(), 100);
  // This entity is inserted without a key. Its number is given out by the engine, starting at 1 in
  // a new database, and serves for the lookup after the reopen.
  ASSERT_TRUE(db->insert(ci, ControlInfo::entity).isOk());
  EXPECT_EQ(ci.getAutoId(), 1);
  ASSERT_TRUE(ci->set_databaseVersion("3.9").isOk());
  KdbRef<AnalysisCode> ac;
  ASSERT_TRUE(AnalysisCode::insert(ac, 1).isOk());
  ASSERT_TRUE(ac->set_name("TKV.Stavrik").isOk());
  ASSERT_TRUE(ci->set_defaultAnalCode(ac).isOk());
  ASSERT_TRUE(db->commit().isOk());
  reopen(kdbModeReadOnly);
  KdbRef<ControlInfo> c2;
  ASSERT_TRUE(db->lookupByAutoId(c2, 1).isOk());
  EXPECT_STREQ(c2->databaseVersion(), "3.9");
  EXPECT_FALSE(c2->defaultAnalCode_is_null());
  // The reference was saved with the row, and following it in the new session leads to the code's
  // own data.
  EXPECT_STREQ(c2->defaultAnalCode()->name(), "TKV.Stavrik");
  EXPECT_TRUE(c2->set_kv8Version("x").isError());  // read-only
}

TEST_F(KdbTest, SubtypesCastsAndPerSubtypeKeys) {
  KdbRef<KdbTestItem> owner = item(1);
  KdbRef<KdbTestSubA> a;
  KdbRef<KdbTestSubB> b;
  ASSERT_TRUE(KdbTestSubA::insert(a, 1, "a").isOk());  // inherits the base's primary key
  ASSERT_TRUE(KdbTestSubB::insert(b, 1, "b").isOk());
  ASSERT_TRUE(a->set_id(7).isOk());
  ASSERT_TRUE(b->set_id(7).isOk());  // same id in another subtype is fine
  KdbRef<KdbTestSubA> a2;
  ASSERT_TRUE(KdbTestSubA::insert(a2, 1, "a2").isOk());
  // a already has id 7 within the same subtype. The key is unique per subtype, not across the
  // base, which is why b could take 7 as well.
  EXPECT_EQ(a2->set_id(7).SQLCode(), -803);
  ASSERT_TRUE(a->set_weight(1.5f).isOk());
  ASSERT_TRUE(b->set_note("nb").isOk());
  // Assigning to a handle of the base type loses nothing: the instance still reports the subtype
  // it was made as.
  KdbRef<KdbTestGroup> base = a;
  EXPECT_TRUE(base.getEntity()->isSubtypeOf(KdbTestGroup::entity));
  EXPECT_TRUE(base.getEntity()->isSubtypeOf(KdbTestSubA::entity));
  EXPECT_FALSE(base.getEntity()->isSubtypeOf(KdbTestSubB::entity));
  EXPECT_FALSE(base->asKdbTestSubA().isNull());
  // A cast to the wrong subtype gives a null handle and does not throw, so test the result before
  // using it.
  EXPECT_TRUE(base->asKdbTestSubB().isNull());
  EXPECT_FLOAT_EQ(base->asKdbTestSubA()->weight(), 1.5f);
  KdbRef<KdbTestSubB> viaKey;
  // a and b both have id 7. The type of the key decides which subtype is searched, so this finds
  // b.
  ASSERT_TRUE(db->lookup(viaKey, KdbTestSubBid(7)).isOk());
  EXPECT_STREQ(viaKey->note(), "nb");
  // The base counts the instances of its subtypes too: a, a2 and b.
  EXPECT_EQ(KdbTestGroup::getCount(), 3);
  EXPECT_EQ(KdbTestSubA::getCount(), 2);
  EXPECT_EQ(KdbTestSubB::getCount(), 1);
  KdbIter<KdbTestSubA> it;
  ASSERT_TRUE(KdbTestSubA::getAll(it).isOk());
  EXPECT_EQ(it.getCount(), 2);
  // reference to a subtype through a base-typed key field
  ASSERT_TRUE(base->set_owner(owner).isOk());
  ASSERT_TRUE(base->set_seq(3).isOk());
  KdbRef<KdbTestGroup> byOwner;
  ASSERT_TRUE(db->lookup(byOwner, KdbTestGroupo_s(owner, 3)).isOk());
  // The key belongs to the base and was filled through a base handle, yet it finds the subtype
  // instance.
  EXPECT_TRUE(byOwner == a);
}

TEST_F(KdbTest, ReflectiveAccessByName) {
  const Schema& s = *db->getSchema();
  const Entity* e = s.getEntity("KdbTestItem");
  ASSERT_NE(e, nullptr);
  const Attribute* name = e->getAttribute("name");
  const Attribute* value = e->getAttribute("value");
  const Attribute* dofs = e->getAttribute("dofs");
  ASSERT_TRUE(name && value && dofs);
  EXPECT_EQ(s.getEntity("NoSuchThing"), nullptr);
  // The key is built from the schema's description and filled by attribute, so no generated key
  // class is needed.
  KeyStructure k(*e->getPrimaryKey());
  ASSERT_TRUE(KeyValue(k, *e->getAttribute("id")).set(12).isOk());
  InstanceHandle h(*e);
  ASSERT_TRUE(db->insert(h, k).isOk());
  ASSERT_TRUE(h.setValueFromText(*name, "twelve").isOk());
  ASSERT_TRUE(h.setValueFromText(*value, "0.25").isOk());
  // Blanks and commas both separate values: "1 2, 3" gives three.
  ASSERT_TRUE(h.setValueFromText(*dofs, "1 2, 3").isOk());
  // Text that is not a number is refused and the 0.25 set before stays, as the check through the
  // typed handle below shows.
  EXPECT_FALSE(h.setValueFromText(*value, "abc").isOk());
  KdbRef<KdbTestItem> r;
  ASSERT_TRUE(KdbTestItem::lookup(r, 12).isOk());
  EXPECT_STREQ(r->name(), "twelve");
  EXPECT_DOUBLE_EQ(r->value(), 0.25);
  ASSERT_EQ(r->dofs().getCount(), 3);
  EXPECT_EQ(r->dofs()[2], 3);
  KdbString t;
  ASSERT_TRUE(r.getValue(*name, t).isOk());
  EXPECT_STREQ(t, "twelve");
  KdbRef<KdbTestItem> q = item(13, "a");
  // Compares the values of one attribute in two instances: "twelve" sorts after "a", while by id
  // 12 comes before 13.
  EXPECT_GT(KdbTestItem::a_name.compare(r, q), 0);
  EXPECT_LT(KdbTestItem::a_id.compare(r, q), 0);
  EXPECT_EQ(KdbTestItem::a_id.compare(r, r), 0);
}
